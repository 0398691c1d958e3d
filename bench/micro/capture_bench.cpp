// Captured writes from many threads: each thread into its own case's buffer, and
// all threads into one buffer, as threads that one case starts do. Lines of 64
// bytes, the way tests print.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include <runner/base/capture.hpp>
#include <runner/base/stream_routing.hpp>

namespace {

constexpr std::string_view line =
    "2026-03-14T09:26:07Z INFO [dashboard] card 07 refreshed: ok    \n";
static_assert(line.size() == 64);

// The buffer is emptied every 4096 lines (256 KiB), as a case of that output
// would end, so that memory stays bounded however long the benchmark runs.
template <typename Write>
void captured_writes(benchmark::State& state, const std::shared_ptr<runner::CaptureBuffer>& buffer,
                     Write write) {
    const runner::CaptureScope scope(buffer);
    unsigned lines = 0;
    for (auto _ : state) {
        write();
        if ((++lines & 4095) == 0)
            benchmark::DoNotOptimize(buffer->try_take());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
    state.SetItemsProcessed(state.iterations());
}

void write_direct() {
    benchmark::DoNotOptimize(runner::write_std_stream(runner::StdStream::out, line));
}

// Through the C library's stdout, as a test body prints.
void write_printed() {
    std::fwrite(line.data(), 1, line.size(), stdout);
}

void own_buffer(benchmark::State& state) {
    captured_writes(state, std::make_shared<runner::CaptureBuffer>(), write_direct);
}

// Made before the threads start and dropped after they end.
std::shared_ptr<runner::CaptureBuffer> shared_buffer;

void make_shared_buffer(const benchmark::State&) {
    shared_buffer = std::make_shared<runner::CaptureBuffer>();
}
void drop_shared_buffer(const benchmark::State&) {
    shared_buffer.reset();
}

void one_shared_buffer(benchmark::State& state) {
    captured_writes(state, shared_buffer, write_direct);
}

void own_buffer_printed(benchmark::State& state) {
    if (!runner::install_capture_routing())
        state.SkipWithError("the capture routing could not be installed");
    captured_writes(state, std::make_shared<runner::CaptureBuffer>(), write_printed);
}

BENCHMARK(own_buffer)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(one_shared_buffer)
    ->Setup(make_shared_buffer)
    ->Teardown(drop_shared_buffer)
    ->ThreadRange(1, 8)
    ->UseRealTime();
BENCHMARK(own_buffer_printed)->ThreadRange(1, 8)->UseRealTime();

}  // namespace
