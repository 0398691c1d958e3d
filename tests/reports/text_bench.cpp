// Throughput of the report text conversions on typical log output.
#include <benchmark/benchmark.h>

#include <string>

#include <runner/reports/cdata_text.hpp>
#include <runner/reports/json_escape.hpp>
#include <runner/reports/xml_attribute.hpp>

namespace {

// About 4 MiB of log lines with timestamps, levels in brackets, quoted paths and a
// line feed every 90 bytes or so.
std::string log_text(bool with_colour) {
    std::string text;
    text.reserve(4u << 20);
    // The loop stops as soon as the text reaches 4 MiB (4u << 20 = 4194304 bytes), so the last
    // line can carry it a little past the size reserved above.
    for (unsigned i = 0; text.size() < (4u << 20); ++i) {
        text += "2026-12-15T13:22:";
        text += std::to_string(10 + i % 50);
        // The coloured form wraps INFO in escape sequences whose 0x1b bytes are control characters
        // each conversion must escape or replace, which the plain form never meets.
        text += with_colour ? "Z \x1b[32mINFO\x1b[0m" : "Z INFO";
        text += " [dashboard::refresh] request ";
        text += std::to_string(i);
        text += " handled in 12.5ms status=200 path=\"/api/v1/cards\"\n";
    }
    return text;
}

// The conversion is a template argument, so each benchmark calls its appending function directly.
template <void (*Convert)(std::string&, std::string_view)>
void convert(benchmark::State& state, bool with_colour) {
    const std::string input = log_text(with_colour);
    std::string out;
    for (auto _ : state) {
        // Clearing keeps the string's capacity, so after the first iteration the output is not
        // allocated again.
        out.clear();
        Convert(out, input);
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput is counted in input bytes, whatever size the converted output has.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void json_escaping(benchmark::State& state) {
    convert<runner::append_json_escaped>(state, false);
}
void json_escaping_coloured(benchmark::State& state) {
    convert<runner::append_json_escaped>(state, true);
}
void cdata_conversion(benchmark::State& state) {
    convert<runner::append_cdata_text>(state, false);
}
void cdata_conversion_coloured(benchmark::State& state) {
    convert<runner::append_cdata_text>(state, true);
}
void xml_attribute_escaping(benchmark::State& state) {
    convert<runner::append_xml_attribute>(state, false);
}

BENCHMARK(json_escaping);
BENCHMARK(json_escaping_coloured);
BENCHMARK(cdata_conversion);
BENCHMARK(cdata_conversion_coloured);
BENCHMARK(xml_attribute_escaping);

}  // namespace

BENCHMARK_MAIN();
