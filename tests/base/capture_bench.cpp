// Figures for the hot paths of case execution: captured writes from many threads
// at once (each thread capturing into a buffer of its own, as parallel cases do)
// and the debug rendering of texts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include <runner/base/capture.hpp>
#include <runner/base/debug_text.hpp>
#include <runner/base/stream_routing.hpp>

namespace {

using namespace runner;

// Each benchmark thread is a case of its own; the buffer is emptied now and then so
// that memory stays flat.
template <typename Write>
void captured_writes(benchmark::State& state, Write write) {
    if (!install_capture_routing())
        state.SkipWithError("capture routing could not be installed");
    auto buffer = std::make_shared<CaptureBuffer>();
    CaptureScope scope(buffer);
    std::int64_t written = 0;
    for (auto _ : state) {
        write();
        if (++written % 4096 == 0)
            (void)buffer->try_take();
    }
    state.SetItemsProcessed(written);
}

void BM_CapturedPrintf(benchmark::State& state) {
    captured_writes(state, [] { std::printf("line %d of the case's output\n", 42); });
}
BENCHMARK(BM_CapturedPrintf)->ThreadRange(1, 8)->UseRealTime();

void BM_CapturedCout(benchmark::State& state) {
    captured_writes(state, [] { std::cout << "line of the case's output\n"; });
}
BENCHMARK(BM_CapturedCout)->ThreadRange(1, 8)->UseRealTime();

void BM_CapturedFailureSizedWrite(benchmark::State& state) {
    const std::string report(400, 'r');
    captured_writes(state, [&] { (void)write_std_stream(StdStream::err, report); });
}
BENCHMARK(BM_CapturedFailureSizedWrite)->ThreadRange(1, 8)->UseRealTime();

// Renders about 4 KiB made of the piece repeated.
void debug_text_of(benchmark::State& state, std::string_view piece) {
    std::string text;
    while (text.size() < 4096)
        text += piece;
    for (auto _ : state)
        benchmark::DoNotOptimize(debug_text(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(debug_text_of, ascii, "assertion failed: slint.contains(\"for card-data\")\n");
BENCHMARK_CAPTURE(debug_text_of, mixed,
                  "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac e\xcc\x81 \xf0\x9f\x98\x80 \xff tab\t");

}  // namespace

BENCHMARK_MAIN();
