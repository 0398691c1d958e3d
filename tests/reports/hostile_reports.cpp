// Writes JSON streams and JUnit documents built from hostile names, messages and
// output into a directory, with a manifest of the raw inputs, for the consumer check
// (check_consumers.py) to parse with real JSON and XML tools.
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <runner/base/output_sink.hpp>
#include <runner/core/run_state.hpp>
#include <runner/reports/json_report.hpp>
#include <runner/reports/junit_names.hpp>
#include <runner/reports/junit_report.hpp>

namespace {

using runner::TestDescriptor;
using runner::TestKind;
using runner::TestOutcome;

// Every ASCII control byte, 0x00 to 0x1f and then 0x7f, which is 33 bytes in all, starting with
// NUL.
std::string all_controls() {
    std::string text;
    for (int b = 0; b < 0x20; ++b)
        text.push_back(static_cast<char>(b));
    text.push_back('\x7f');
    return text;
}

// Seventeen texts used as names, messages, output and paths, each aimed at an escaping rule of
// JSON or XML. They cover quotes and markup characters, line breaks, CDATA terminators, invalid or
// unusual UTF-8, control bytes, terminal colour sequences, backslashes and the empty string. The
// list is built once and kept as a static.
const std::vector<std::string>& hostile_texts() {
    static const std::vector<std::string> texts = {
        "plain_name",
        "quote\" amp& lt< gt> apos' ",
        "line\nfeed\r\ncrlf\rcr\ttab\n",
        "cdata]]>end]]]>x]]",
        "<?xml version=\"1.0\"?><?pi?><",
        "<![CDATA[\nliteral<![CDATA[]]>",
        "invalid \xff\xfe \xc3\x28 \xed\xa0\x80 \xc0\xaf \xf0\x9f\x98",
        all_controls(),
        "\x1b[31mred\x1b[0m \x1b[1;32mbold green\x1b[0m\n",
        "nonchar \xEF\xBF\xBE \xEF\xBF\xBF bom \xEF\xBB\xBF",
        "caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80 \xC2\x85 \xE2\x80\xA8",
        "back\\slash C:\\path\\ \\u0041 \\n",
        "\n\n\n",
        "mod::sub::leaf\"&<",
        " spaced file.txt - item <1> (line 3)\t",
        "a - b - c",
        "",
    };
    return texts;
}

// Two lowercase hex digits per byte, high nibble first. For example, 'A' (0x41) becomes "41", and
// any byte, even NUL or an invalid one, reaches the manifest as plain ASCII.
std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

const char* kind_word(TestKind kind) {
    switch (kind) {
        case TestKind::unit:
            return "unit";
        case TestKind::integration:
            return "integration";
        case TestKind::doctest:
            return "doctest";
        case TestKind::unknown:
            break;
    }
    return "unknown";
}

struct Result {
    TestDescriptor desc;
    TestOutcome outcome;
    std::optional<std::chrono::nanoseconds> exec_time;
    std::string output;
};

// Cycles through six outcomes by index, and the failure message is the given text.
TestOutcome outcome_for(std::size_t i, const std::string& text) {
    switch (i % 6) {
        case 0:
            return TestOutcome::ok();
        case 1:
            return TestOutcome::failed();
        case 2:
            return TestOutcome::failed_with_message(text);
        case 3:
            return TestOutcome::ignored();
        case 4:
            return TestOutcome::time_limit_exceeded();
        default:
            // The bench samples span extreme magnitudes, down to the smallest subnormal double, so
            // number formatting is stressed too; mb_per_second takes the index.
            return TestOutcome::bench(
                {.median = 1234.5, .min = 1e-7, .max = 1e23, .sum = 5e-324, .mb_per_second = i});
    }
}

// Words for the manifest; the empty string after the switch covers values outside the listed
// kinds.
const char* outcome_word(TestOutcome::Kind kind) {
    switch (kind) {
        case TestOutcome::Kind::ok:
            return "ok";
        case TestOutcome::Kind::failed:
            return "failed";
        case TestOutcome::Kind::failed_with_message:
            return "failed_with_message";
        case TestOutcome::Kind::ignored:
            return "ignored";
        case TestOutcome::Kind::skipped:
            return "skipped";
        case TestOutcome::Kind::not_run:
            return "not_run";
        case TestOutcome::Kind::bench:
            return "bench";
        case TestOutcome::Kind::time_limit_exceeded:
            return "time_limit_exceeded";
    }
    return "";
}

std::vector<Result> hostile_results() {
    const auto& texts = hostile_texts();
    constexpr std::array kinds = {TestKind::unit, TestKind::integration, TestKind::doctest,
                                  TestKind::unknown};
    std::vector<Result> results;
    // Every text as a name, as an output and as a message, under every kind and outcome.
    for (std::size_t i = 0; i < texts.size() * kinds.size(); ++i) {
        // With 17 texts and 4 kinds there are 68 results, and i / 17 picks the kind, so every text
        // is a name exactly once per kind.
        const std::string& name = texts[i % texts.size()];
        // Stepping by 7, which shares no factor with 17, walks the texts in another order: i = 0
        // pairs text 0 with text 3, and i = 1 pairs it with text 10.
        const std::string& other = texts[(i * 7 + 3) % texts.size()];
        Result r{TestDescriptor{}, outcome_for(i, other), std::nullopt, other + name};
        // Appending the index keeps every name distinct, even when the text is empty.
        r.desc.name = name + std::to_string(i);
        r.desc.kind = kinds[i / texts.size()];
        // The source path gets backslash separators plus the paired text, so paths carry hostile
        // bytes too.
        r.desc.source_file = "crates\\app\\" + other;
        r.desc.start_line = i;
        // Different moduli for ignore, ignore message and timing mix these fields across outcomes
        // and kinds.
        r.desc.ignore = i % 5 == 0;
        if (i % 3 == 0)
            r.desc.ignore_message = other;
        if (i % 2 == 0)
            r.exec_time = std::chrono::nanoseconds(i * 123456789ULL);
        results.push_back(std::move(r));
    }
    return results;
}

// Only the result count is taken from the list; filtered_out and exec_time are fixed values.
runner::RunState state_of(const std::vector<Result>& results, bool show_output) {
    runner::RunState state;
    state.total = results.size();
    state.show_output = show_output;
    state.filtered_out = 3;
    state.exec_time = std::chrono::nanoseconds(98765);
    return state;
}

bool check(const runner::IoStatus& status) {
    if (!status)
        std::fprintf(stderr, "write failed\n");
    return status.ok();
}

// Runs the results through a report and returns what it wrote.
std::string run_report(runner::ReportFormatter& report, runner::StringSink& sink,
                       const std::vector<Result>& results, bool show_output) {
    runner::RunState state = state_of(results, show_output);
    // 17 is given as the shuffle seed, so run-start records carry one.
    bool ok = check(report.on_run_start(results.size(), 17));
    // Each result goes through the start, timeout and result calls in that order. It is counted
    // into the state only after on_result, so the report sees the totals of the earlier results.
    // Once a call fails, the && chain skips every later call.
    for (const Result& r : results) {
        ok = ok && check(report.on_test_start(r.desc)) && check(report.on_timeout(r.desc));
        ok = ok && check(report.on_result(r.desc, r.outcome, r.exec_time, r.output, state));
        state.count(r.desc, {0, r.outcome, r.exec_time, r.output});
    }
    ok = ok && report.on_run_finish(state).ok();
    // Any failed write ends the whole program with status 1 instead of saving a partial file.
    if (!ok)
        std::exit(1);
    return sink.text();
}

void save(const std::filesystem::path& path, const std::string& text) {
    // Binary mode writes the bytes unchanged, with no newline translation.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hostile_reports <directory>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::vector<Result> results = hostile_results();

    // Each format is written twice, with and without show_output, each time into a fresh sink and
    // report; the second pass gives the _shown files.
    for (const bool show_output : {false, true}) {
        const std::string suffix = show_output ? "_shown" : "";
        runner::StringSink json_sink;
        runner::JsonReport json(json_sink);
        save(dir / ("run" + suffix + ".jsonl"), run_report(json, json_sink, results, show_output));
        runner::StringSink junit_sink;
        runner::JunitReport junit(junit_sink);
        save(dir / ("junit" + suffix + ".xml"),
             run_report(junit, junit_sink, results, show_output));
    }
    // A JUnit document for a run with no results covers the empty case.
    runner::StringSink empty_sink;
    runner::JunitReport empty(empty_sink);
    save(dir / "junit_empty.xml", run_report(empty, empty_sink, {}, false));

    runner::StringSink listing_sink;
    runner::JsonReport listing(listing_sink);
    runner::ListingCounts counts;
    bool ok = check(listing.on_discovery_start());
    for (const Result& r : results) {
        // Ignored descriptors are listed and counted as benchmarks and the rest as tests, so both
        // labels and both counts occur; ignored stays zero.
        ok = ok && check(listing.on_test_discovered(r.desc, r.desc.ignore ? "benchmark" : "test"));
        ++(r.desc.ignore ? counts.benchmarks : counts.tests);
    }
    ok = ok && check(listing.on_discovery_finish(counts));
    if (!ok)
        return 1;
    save(dir / "listing.jsonl", listing_sink.text());

    // One line per result: the raw inputs, in hexadecimal, and the JUnit class and name.
    std::string manifest;
    for (const Result& r : results) {
        const runner::JunitName junit = runner::junit_name(r.desc);
        // Each field is hex encoded, so the manifest is valid JSON whatever the bytes.
        // ignore_message is null when absent, and timed tells whether an execution time was set.
        manifest += "{\"name\": \"" + hex(r.desc.name) + "\", \"kind\": \"" +
                    kind_word(r.desc.kind) + "\", \"outcome\": \"" +
                    outcome_word(r.outcome.kind()) + "\", \"output\": \"" + hex(r.output) +
                    "\", \"message\": \"" + hex(r.outcome.message()) + "\", \"ignore_message\": " +
                    (r.desc.ignore_message ? "\"" + hex(*r.desc.ignore_message) + "\"" : "null") +
                    ", \"source_file\": \"" + hex(r.desc.source_file) + "\", \"class\": \"" +
                    hex(junit.class_name) + "\", \"junit_name\": \"" + hex(junit.name) +
                    "\", \"timed\": " + (r.exec_time ? "true" : "false") + "}\n";
    }
    save(dir / "manifest.jsonl", manifest);
    return 0;
}
