// Throughput of the report conversions and the text checks they rely on.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include <runner/base/utf8.hpp>
#include <runner/reports/cdata_text.hpp>
#include <runner/reports/json_escape.hpp>
#include <runner/reports/number_form.hpp>
#include "sample_text.hpp"

namespace {

// 16 KiB: a case's usual output; 4 MiB: a long log, beyond the caches.
void sizes(benchmark::internal::Benchmark* b) {
    // Each argument is the input size in bytes: 16 << 10 is 16384 and 4 << 20 is 4194304, so every
    // benchmark given sizes runs once at each.
    b->Arg(16 << 10)->Arg(4 << 20);
}

// Convert appends its converted form of the input to the string it is given, so the escaping
// conversions share one timed loop.
template <void (*Convert)(std::string&, std::string_view)>
void conversion(benchmark::State& state) {
    // The input is built before the timed loop, so making the sample text is not measured.
    const std::string input = bench::sample_log(static_cast<std::size_t>(state.range(0)));
    std::string out;
    for (auto _ : state) {
        // Clearing lets each iteration convert from an empty string while the string's storage can
        // be reused rather than grown again.
        out.clear();
        Convert(out, input);
        // These two calls keep the compiler from dropping a conversion whose output nothing reads.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Throughput counts input bytes, so output made longer by escaping does not raise the figure.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void json_escape(benchmark::State& state) {
    conversion<runner::append_json_escaped>(state);
}
void cdata_text(benchmark::State& state) {
    conversion<runner::append_cdata_text>(state);
}

void utf8_validation(benchmark::State& state) {
    const std::string input = bench::sample_log(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        bool valid = runner::is_valid_utf8(input);
        // The result is kept live so the validation is not removed as unused.
        benchmark::DoNotOptimize(valid);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void utf8_replacement_decoding(benchmark::State& state) {
    // An invalid sequence about every 4 KiB makes the decoder take its replacement path as well as
    // the valid one.
    const std::string input =
        bench::sample_log_with_invalid_bytes(static_cast<std::size_t>(state.range(0)));
    std::string out;
    for (auto _ : state) {
        out.clear();
        runner::append_utf8_lossy(out, input);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Durations in seconds as the reports write them, from whole to sub-microsecond.
void number_form(benchmark::State& state) {
    // Zero, tiny fractions, whole-plus-fraction and large values.
    static constexpr std::array<double, 8> values = {
        0.000123456, 0.25, 1.5, 12.345678901, 0, 0.0000001, 3600.000001, 0.004213};
    std::string out;
    for (auto _ : state) {
        out.clear();
        for (const double value : values)
            runner::append_number(out, value);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are numbers written: eight per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

BENCHMARK(json_escape)->Apply(sizes);
BENCHMARK(cdata_text)->Apply(sizes);
BENCHMARK(utf8_validation)->Apply(sizes);
BENCHMARK(utf8_replacement_decoding)->Apply(sizes);
BENCHMARK(number_form);

}  // namespace
