// A runner client whose table comes from the environment, for black-box tests.
//
// SYNTH_TABLE holds entries separated by ";": "name|attr|attr..." or "name*N|attr..."
// for N cases named name_00000 and on. Attributes: pass, fail:TEXT, return:TEXT,
// print:TEXT, eprint:TEXT, thread_print:TEXT, bytes:N, sleep:MS, busy:MS, ignore,
// ignore_msg:TEXT, should_panic, should_panic:TEXT, kind:unit|integration|doctest|unknown,
// bench, bench_bytes:N, compile_fail, no_run, throw_int, fail_first:N, fail_on_run:N.
// TEXT knows the escapes \n, \t, \\ and \xHH.
//
// fail_first:N: the case prints "attempt K" and fails its first N attempts. Attempts
// are counted in a file named after the case in the directory SYNTH_ATTEMPTS_DIR, so
// that they count across processes too.
//
// fail_on_run:N: the case fails the N-th time it runs in the process, as a repeated
// run does.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <runner/base/environment.hpp>
#include <runner/core/case_registry.hpp>
#include <runner/entry/run_main.hpp>
#include <runner/execution/bench.hpp>
#include <runner/execution/panic.hpp>

namespace {

using runner::TestCase;

// Copies the text and turns each backslash escape into one character. A backslash that ends the
// text is kept as it is. For any escape it does not name, it drops the backslash and keeps the
// next character, so "\\" gives one backslash. For "\x", the two characters after the x are read
// as hex, so "a\x41" gives 'a' and then the byte 0x41, and i then moves past both digits.
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char c = text[++i];
        if (c == 'n')
            out.push_back('\n');
        else if (c == 't')
            out.push_back('\t');
        else if (c == 'x' && i + 2 < text.size() + 1) {
            out.push_back(
                static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else
            out.push_back(c);
    }
    return out;
}

// Splits the text at each separator. The result always has at least one part: "" gives one empty
// part, "a;;b" gives "a", "" and "b", and a trailing separator adds a final empty part. On the
// last pass end is npos, and substr clamps the length to what is left.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// What one synthetic case does, in this order: print, then wait, then end.
struct Behaviour {
    // Each string is empty when its attribute is absent, and run_behaviour skips an empty one.
    // fail and failure_text are the two ways to fail: fail panics, failure_text is returned as a
    // TestFailure.
    std::string print, eprint, thread_print, fail, failure_text;
    std::size_t bytes = 0;
    int sleep_ms = 0, busy_ms = 0;
    bool throw_int = false;
    std::uint64_t bench_bytes = 0;
    int fail_on_run = 0;
    // Copies of a Behaviour share this counter, so every run of the case in the process counts
    // toward fail_on_run, whichever copy of the body runs.
    std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>(0);
    int fail_first = 0;
    std::string attempts_file;
};

// Counts one more attempt in the file; the count with it.
int next_attempt(const std::string& path) {
    // A missing or unreadable file counts as zero attempts, so the first call writes 1 and returns
    // 1. The file is truncated and rewritten on each call, which lets separate processes keep one
    // count.
    int attempts = 0;
    if (std::ifstream in(path); in)
        in >> attempts;
    std::ofstream(path, std::ios::trunc) << ++attempts;
    return attempts;
}

runner::TestFnResult run_behaviour(const Behaviour& b) {
    // The attempt file is touched only when fail_first is set. Otherwise attempt stays 0 and the
    // "attempt K" line and the fail_first check are both skipped.
    const int attempt = b.fail_first > 0 ? next_attempt(b.attempts_file) : 0;
    if (attempt > 0)
        std::printf("attempt %d\n", attempt);
    if (!b.print.empty())
        std::printf("%s", b.print.c_str());
    if (!b.eprint.empty())
        std::fprintf(stderr, "%s", b.eprint.c_str());
    if (!b.thread_print.empty())
        std::thread([&] { std::printf("%s", b.thread_print.c_str()); }).join();
    if (b.bytes > 0) {
        // Writes bytes:N to std::cout in 64 KiB chunks. For example, bytes:100000 writes 65536 and
        // then 34464.
        const std::string chunk(64 * 1024, 'x');
        for (std::size_t left = b.bytes; left > 0;) {
            const std::size_t n = std::min(left, chunk.size());
            std::cout.write(chunk.data(), static_cast<std::streamsize>(n));
            left -= n;
        }
    }
    if (b.sleep_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(b.sleep_ms));
    if (b.busy_ms > 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(b.busy_ms);
        // Without the volatile sink the busy loop could be optimised away. The loop checks the
        // clock every 1000 additions until busy_ms have passed.
        volatile std::uint64_t sink = 0;
        while (std::chrono::steady_clock::now() < until)
            for (int i = 0; i < 1000; ++i)
                sink = sink + static_cast<std::uint64_t>(i);
    }
    if (b.throw_int)
        throw 42;
    // The run is counted before the failure checks, so fail_on_run:2 fails only the second run.
    // With fail_on_run at its default of 0 it never fails, because the count is at least 1 here.
    if (++*b.runs == b.fail_on_run)
        runner::panic("failed on run " + std::to_string(b.fail_on_run));
    // With fail_first:2, attempts 1 and 2 panic and attempt 3 goes on to the checks below.
    if (attempt > 0 && attempt <= b.fail_first)
        runner::panic("attempt " + std::to_string(attempt) + " failed");
    if (!b.fail.empty())
        runner::panic(b.fail);
    if (!b.failure_text.empty())
        return runner::TestFailure{b.failure_text};
    return {};
}

// Builds one case from its "|"-separated attributes. Each attribute's key is the text before its
// first colon, and the unescaped text after it is its value. line becomes the case's recorded
// source line.
TestCase case_from(std::string name, std::string_view attributes_text, std::uint64_t line) {
    runner::CaseOptions options;
    bool compile_fail = false;
    bool no_run = false;
    Behaviour b;
    bool bench = false;
    for (std::string_view attr : split(attributes_text, '|')) {
        // Empty attributes, as in "name||pass", are skipped. "pass" is accepted and does nothing.
        if (attr.empty())
            continue;
        const std::size_t colon = attr.find(':');
        const std::string_view key = attr.substr(0, colon);
        const std::string value =
            colon == std::string_view::npos ? "" : unescape(attr.substr(colon + 1));
        // "should_panic:" with nothing after the colon still has a value, so it expects a panic
        // whose message matches the empty string.
        const bool has_value = colon != std::string_view::npos;
        if (key == "pass") {
        } else if (key == "fail")
            b.fail = value.empty() ? "explicit failure" : value;
        else if (key == "return")
            b.failure_text = value;
        else if (key == "print")
            b.print = value;
        else if (key == "eprint")
            b.eprint = value;
        else if (key == "thread_print")
            b.thread_print = value;
        else if (key == "bytes")
            b.bytes = std::stoull(value);
        else if (key == "sleep")
            b.sleep_ms = std::stoi(value);
        else if (key == "busy")
            b.busy_ms = std::stoi(value);
        else if (key == "throw_int")
            b.throw_int = true;
        else if (key == "fail_on_run")
            b.fail_on_run = std::stoi(value);
        else if (key == "ignore")
            options.ignore = true;
        else if (key == "ignore_msg") {
            options.ignore = true;
            options.ignore_message = value;
        } else if (key == "should_panic")
            options.panic_expectation = has_value
                                            ? runner::PanicExpectation::expected_with_message(value)
                                            : runner::PanicExpectation::expected();
        else if (key == "kind") {
            // Any kind other than unit, integration or doctest, including a missing value, becomes
            // unknown.
            options.kind = value == "unit"          ? runner::TestKind::unit
                           : value == "integration" ? runner::TestKind::integration
                           : value == "doctest"     ? runner::TestKind::doctest
                                                    : runner::TestKind::unknown;
        } else if (key == "bench")
            bench = true;
        else if (key == "bench_bytes") {
            // bench_bytes implies bench, so it needs no separate bench attribute.
            bench = true;
            b.bench_bytes = std::stoull(value);
        } else if (key == "compile_fail")
            compile_fail = true;
        else if (key == "no_run")
            no_run = true;
        else if (key == "fail_first") {
            b.fail_first = std::stoi(value);
            const char* dir = std::getenv("SYNTH_ATTEMPTS_DIR");
            // The file is named after the unescaped case name. Without SYNTH_ATTEMPTS_DIR it goes
            // in the current directory, for example "./flaky.attempts".
            b.attempts_file = std::string(dir != nullptr ? dir : ".") + "/" + name + ".attempts";
        } else {
            std::fprintf(stderr, "synthetic_suite: unknown attribute '%.*s'\n",
                         static_cast<int>(key.size()), key.data());
            // An unknown attribute ends the whole process with status 2 before any case is
            // registered.
            std::exit(2);
        }
    }
    // A bench body uses only bench_bytes from the behaviour and times a closure that does nothing.
    // Both bodies capture b by copy.
    runner::TestBody body = bench ? runner::TestBody::static_bench([b](runner::Bencher& bencher) {
        bencher.bytes = b.bench_bytes;
        bencher.iter([] { return 0; });
    })
                                  : runner::TestBody::static_test([b] { return run_behaviour(b); });
    TestCase test =
        runner::make_case(std::move(name), std::move(body),
                          {"tests/support/synthetic_suite.cpp", line, 1}, std::move(options));
    // compile_fail and no_run are set on the descriptor after make_case, because CaseOptions is
    // not given them here.
    test.desc.compile_fail = compile_fail;
    test.desc.no_run = no_run;
    return test;
}

std::vector<TestCase> table_from(std::string_view spec) {
    std::vector<TestCase> table;
    // Without this check, split would return one empty entry and so add a case with an empty name.
    if (spec.empty())
        return table;
    std::uint64_t line = 1;
    for (std::string_view entry : split(spec, ';')) {
        const std::size_t bar = entry.find('|');
        const std::string_view head = entry.substr(0, bar);
        // An entry with no bar has no attributes and builds a default passing case.
        const std::string_view attributes =
            bar == std::string_view::npos ? "" : entry.substr(bar + 1);
        const std::size_t star = head.find('*');
        if (star == std::string_view::npos) {
            table.push_back(case_from(unescape(head), attributes, line++));
            continue;
        }
        const std::string base = unescape(head.substr(0, star));
        // "name*0" adds no cases. The count after the star is read with stoull.
        const std::size_t count = std::stoull(std::string(head.substr(star + 1)));
        for (std::size_t i = 0; i < count; ++i) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "_%05zu", i);
            table.push_back(case_from(base + suffix, attributes, line++));
        }
    }
    return table;
}

}  // namespace

int main() {
    // Read as the runner reads settings: UTF-8 on every system.
    const std::vector<TestCase> table =
        table_from(runner::raw_environment("SYNTH_TABLE").value_or(""));
    // The runner's own settings are read from variables named with the SYNTH_TEST_ prefix.
    runner::run_static_table(table, {.settings_prefix = "SYNTH_TEST_"});
    return 0;
}
