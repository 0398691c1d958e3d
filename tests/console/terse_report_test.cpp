/*
 * Checks TerseReport. The listing writes only "name: kind" lines. A run writes one character per
 * result in rows of 87, and each full row closes with a "results so far/total" figure. A failing
 * case ends any started row and gets its own "name --- FAILED" line; benchmarks and retried cases
 * also get named lines. The Terse helper wires sink, output and report in declaration order, and
 * its result helper delivers a 1 ms result under the name "t". The summary writes success and
 * failure sections in the pretty report's block shape, plus a note for a lone ignored case with a
 * message.
 */
#include <runner/console/terse_report.hpp>

#include <gtest/gtest.h>

#include "console_fixture.hpp"

namespace runner {
namespace {

using std::chrono::milliseconds;
using testing::bench_desc;
using testing::deliver_retried;
using testing::listing_counts;
using testing::make_desc;
using testing::RecordingSink;
using testing::RetriedCases;
using testing::strip_ansi;

struct Terse {
    explicit Terse(bool multithreaded = false, bool color = false, std::size_t name_width = 0)
        : out(sink, color), report(out, name_width, multithreaded) {}
    RecordingSink sink;
    ConsoleOutput out;
    TerseReport report;
    RunState state;

    // Uses a fixed 1 ms time, an empty string argument and the shared state.
    IoStatus result(const TestOutcome& outcome, const std::string& name = "t") {
        return report.on_result(make_desc(name), outcome, milliseconds(1), "", state);
    }
    // An ASSERT failing in this void helper returns only from the helper, so the calling test goes
    // on running.
    void results(int n, const TestOutcome& outcome) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(result(outcome));
    }
};

// Unlike the pretty report, there is no blank line and no count line.
TEST(TerseReport, ListingHasNameLinesOnly) {
    Terse terse;
    ASSERT_TRUE(terse.report.on_discovery_start());
    ASSERT_TRUE(terse.report.on_test_discovered(make_desc("a"), "test"));
    ASSERT_TRUE(terse.report.on_test_discovered(make_desc("b"), "benchmark"));
    ASSERT_TRUE(terse.report.on_discovery_finish(listing_counts(1, 1)));
    EXPECT_EQ(terse.sink.text(), "a: test\nb: benchmark\n");

    Terse empty;
    ASSERT_TRUE(empty.report.on_discovery_start());
    ASSERT_TRUE(empty.report.on_discovery_finish(listing_counts(0)));
    // An empty listing writes nothing at all.
    EXPECT_EQ(empty.sink.text(), "");
}

TEST(TerseReport, RowsHoldEightySevenCharacters) {
    // 87 results fill a row exactly; the 88th starts the next one.
    Terse terse;
    ASSERT_TRUE(terse.report.on_run_start(200, std::nullopt));
    terse.results(86, TestOutcome::ok());
    terse.results(1, TestOutcome::ignored());
    // 86 dots plus "i" make 87 characters, so the row closes with " 87/200".
    const std::string first_row = "\nrunning 200 tests\n" + std::string(86, '.') + "i 87/200\n";
    EXPECT_EQ(terse.sink.text(), first_row);
    terse.results(1, TestOutcome::ok());
    // The 88th result writes its dot alone and no figure yet.
    EXPECT_EQ(terse.sink.text(), first_row + ".");
    terse.results(86, TestOutcome::ok());
    // 87 more results close the second row at 174, because the figure counts every result so far.
    EXPECT_EQ(terse.sink.text(), first_row + std::string(87, '.') + " 174/200\n");
}

TEST(TerseReport, FailureLineClosesAStartedRowFirst) {
    Terse terse;
    ASSERT_TRUE(terse.report.on_run_start(6, std::nullopt));
    terse.results(3, TestOutcome::ok());
    ASSERT_TRUE(terse.result(TestOutcome::failed(), "broken"));
    ASSERT_TRUE(terse.result(TestOutcome::time_limit_exceeded(), "slow"));
    ASSERT_TRUE(terse.result(TestOutcome::ok()));
    ASSERT_TRUE(terse.result(TestOutcome::failed_with_message("m"), "msg"));
    // broken closes the open row of three dots at 3/6 before its own line. A time-limit failure
    // and a failure with a message both read just FAILED. By the time msg arrives, the figure
    // already counts 6, failures included.
    EXPECT_EQ(terse.sink.text(),
              "\nrunning 6 tests\n"
              "... 3/6\n"
              "broken --- FAILED\n"
              "slow --- FAILED\n"
              ". 6/6\n"
              "msg --- FAILED\n");
}

TEST(TerseReport, FailuresCountTowardsTheProgressFigure) {
    Terse terse;
    ASSERT_TRUE(terse.report.on_run_start(100, std::nullopt));
    ASSERT_TRUE(terse.result(TestOutcome::failed(), "f"));
    terse.results(87, TestOutcome::ok());
    // With no open row the failure line needs no closing, and the failure still counts: 1 + 87 =
    // 88.
    EXPECT_EQ(terse.sink.text(),
              "\nrunning 100 tests\nf --- FAILED\n" + std::string(87, '.') + " 88/100\n");
}

TEST(TerseReport, ColoursOnlyTheResultCharactersAndWords) {
    Terse terse(false, true);
    ASSERT_TRUE(terse.report.on_run_start(3, std::nullopt));
    ASSERT_TRUE(terse.result(TestOutcome::ok()));
    ASSERT_TRUE(terse.result(TestOutcome::ignored()));
    ASSERT_TRUE(terse.result(TestOutcome::failed(), "bad"));
    // Each result character is wrapped in its own colour and reset. The figure and the failing
    // case's name stay plain.
    EXPECT_EQ(
        terse.sink.text(),
        "\nrunning 3 tests\n\x1b[32m.\x1b[0m\x1b[33mi\x1b[0m 2/3\nbad --- \x1b[31mFAILED\x1b[0m\n");
}

TEST(TerseReport, BenchmarksShowTheirNameAndFigures) {
    const BenchSamples samples{
        .median = 0.25, .min = 0.25, .max = 0.25, .sum = 0, .mb_per_second = 0};
    const TestDescriptor bench = bench_desc("b");
    // "b" is padded to name width 4. The "+/-" is max minus min, 0.00 here. With a throughput of 0
    // the MB/s part is absent.
    const std::string line = "test b    ... bench:           0.25 ns/iter (+/- 0.00)\n";

    // Single-threaded: the padded prefix at start, tests get none.
    Terse single(false, false, 4);
    ASSERT_TRUE(single.report.on_test_start(make_desc("plain")));
    // The plain test's start writes nothing; only the benchmark gets its padded prefix here.
    ASSERT_TRUE(single.report.on_test_start(bench));
    ASSERT_TRUE(single.report.on_result(bench, TestOutcome::bench(samples), {}, "", single.state));
    EXPECT_EQ(single.sink.text(), line);

    // Multithreaded: the prefix with the result; a bench line leaves the row alone.
    Terse multi(true, true, 4);
    ASSERT_TRUE(multi.report.on_run_start(90, std::nullopt));
    multi.results(86, TestOutcome::ok());
    ASSERT_TRUE(multi.report.on_test_start(bench));
    ASSERT_TRUE(multi.report.on_result(bench, TestOutcome::bench(samples), {}, "", multi.state));
    multi.results(1, TestOutcome::ok());
    const std::string text = multi.sink.text();
    EXPECT_NE(text.find("\x1b[36mbench\x1b[0m"), std::string::npos);
    // The bench line follows the 86 dots on the same line. It adds no character to the row and
    // does not count toward the figure, so one more dot closes the row at 87/90.
    EXPECT_EQ(strip_ansi(text), "\nrunning 90 tests\n" + std::string(86, '.') + line + ". 87/90\n");
}

TEST(TerseReport, TimeoutNoticeLandsMidRowWithoutResettingIt) {
    Terse terse(true);
    ASSERT_TRUE(terse.report.on_run_start(88, std::nullopt));
    terse.results(86, TestOutcome::ok());
    ASSERT_TRUE(terse.report.on_timeout(make_desc("slow")));
    terse.results(1, TestOutcome::ok());
    // The notice ends its own line, and the row count goes on: 86 + 1 dots close the row at 87/88.
    EXPECT_EQ(terse.sink.text(), "\nrunning 88 tests\n" + std::string(86, '.') +
                                     "test slow has been running for over 60 seconds\n. 87/88\n");
}

TEST(TerseReport, OnlyTimeLimitFailuresStillWriteTheFailuresSection) {
    Terse terse;
    ASSERT_TRUE(terse.report.on_run_start(1, std::nullopt));
    ASSERT_TRUE(terse.result(TestOutcome::time_limit_exceeded(), "slow"));
    terse.state.total = 1;
    terse.state.failed = 1;
    terse.state.time_failures = {{make_desc("slow"), "out"}};
    ASSERT_TRUE(terse.report.on_run_finish(terse.state));
    EXPECT_FALSE(terse.state.run_passed());
    // The terse summary writes both failures headings but neither slow's output nor its name.
    EXPECT_EQ(
        terse.sink.text(),
        "\nrunning 1 test\nslow --- FAILED\n"
        "\nfailures:\n"
        "\nfailures:\n"
        "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out\n\n");
}

TEST(TerseReport, SummaryShowsSectionsAndEndsAnOpenRow) {
    Terse terse;
    ASSERT_TRUE(terse.report.on_run_start(3, std::nullopt));
    terse.results(2, TestOutcome::ok());
    ASSERT_TRUE(terse.result(TestOutcome::failed(), "x"));
    RunState& state = terse.state;
    state.show_output = true;
    state.passed = 2;
    state.failed = 1;
    state.exec_time = milliseconds(1500);
    // "\xc3" followed by "(" is not valid, so the byte becomes a replacement sequence and the "("
    // is kept.
    state.successes = {{make_desc("t2"), "said \xc3\x28\n"}, {make_desc("t1"), ""}};
    state.failures = {{make_desc("x"), "\nthread 'x' (7) panicked at f.cpp:1:2:\nboom\n"}};
    ASSERT_TRUE(terse.report.on_run_finish(state));
    EXPECT_FALSE(state.run_passed());
    // The open row closes at 2/3 before x's line. Successes come before failures. 1500 ms prints
    // as 1.50s.
    EXPECT_EQ(terse.sink.text(),
              "\nrunning 3 tests\n.. 2/3\nx --- FAILED\n"
              "\nsuccesses:\n\n---- t2 stdout ----\nsaid \xef\xbf\xbd(\n\n"
              "\nsuccesses:\n    t1\n    t2\n"
              "\nfailures:\n\n---- x stdout ----\n\nthread 'x' (7) panicked at f.cpp:1:2:\nboom\n\n"
              "\nfailures:\n    x\n"
              "\ntest result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
              "finished in 1.50s\n\n");
}

TEST(TerseReport, SingleIgnoredCaseWithAMessageGetsANote) {
    TestDescriptor reasoned = make_desc("wip");
    reasoned.ignore = true;
    reasoned.ignore_message = "not yet";
    const std::string summary =
        "\ntest result: ok. 0 passed; 0 failed; 1 ignored; 0 measured; 0 filtered out\n\n";
    const struct {
        std::uint64_t run_total;
        TestDescriptor desc;
        const char* note;
    } cases[] = {
        {1, reasoned, "test: wip, ignore_message: not yet\n\n"},
        {2, reasoned, ""},
        {1, make_desc("plain"), ""},
    };
    for (const auto& c : cases) {
        Terse terse;
        ASSERT_TRUE(terse.report.on_run_start(c.run_total, std::nullopt));
        // Clearing the sink drops the run-start line, so only the summary and the note are
        // compared.
        terse.sink.clear();
        terse.state.ignored = 1;
        terse.state.ignores = {{c.desc, ""}};
        ASSERT_TRUE(terse.report.on_run_finish(terse.state));
        // The note appears only when the run total is 1 and the ignored case has an
        // ignore_message.
        EXPECT_EQ(terse.sink.text(), summary + c.note);
    }
}

TEST(TerseReport, RetriedCasesGetANamedLineAndTheirAttemptsShowInTheSections) {
    Terse terse;
    ASSERT_TRUE(terse.report.on_run_start(3, std::nullopt));
    ASSERT_TRUE(terse.result(TestOutcome::ok()));
    ASSERT_TRUE(RetriedCases::deliver_both(terse.report, terse.state, "",
                                           TestOutcome::failed_with_message("last")));
    terse.state.passed = 2;  // with the first, which the state did not count
    ASSERT_TRUE(terse.report.on_run_finish(terse.state));
    // The retried cases get named lines with "---" instead of characters in the row. The final
    // message "last" follows broken's final output as a note.
    EXPECT_EQ(terse.sink.text(),
              "\nrunning 3 tests\n. 1/3\nflaky --- ok (flaky: passed on attempt 2 of 3)\n"
              "broken --- FAILED after 3 attempts\n"
              "\nflaky:\n\n---- flaky stdout (attempt 1) ----\nfirst\nnote: boom\n"
              "\nflaky:\n    flaky\n"
              "\nfailures:\n\n---- broken stdout (attempt 2) ----\nsecond\nnote: again <&>\n"
              "---- broken stdout ----\nthird\nnote: last\n"
              "\nfailures:\n    broken\n"
              "\ntest result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
              "1 flaky\n\n");
}

}  // namespace
}  // namespace runner
