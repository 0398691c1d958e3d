// The JSON event stream: every record byte for byte, one write per record.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <runner/reports/json_report.hpp>
#include "report_fixture.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;
using namespace runner::testing;

// Two discovered cases come between the discovery and completed records. An absent ignore message
// is written as an empty string, and the completed record's total is tests plus benchmarks.
TEST(JsonReport, ListingOfTheProgramsCases) {
    RecordingSink out;
    JsonReport report(out);
    ListingCounts counts;
    counts.tests = 2;
    ASSERT_TRUE(report.on_discovery_start());
    ASSERT_TRUE(report.on_test_discovered(grid_case(), "test"));
    ASSERT_TRUE(report.on_test_discovered(defaults_case(), "test"));
    ASSERT_TRUE(report.on_discovery_finish(counts));
    const std::vector<std::string> expected = {
        "{ \"type\": \"suite\", \"event\": \"discovery\" }\n",
        "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": "
        "\"dashboard_layout_grid_baseline_defines_three_column_shell\", \"ignore\": false, "
        "\"ignore_message\": \"\", \"source_path\": "
        "\"crates/app/tests/dashboard_layout_tests.cpp\", "
        "\"start_line\": 6, \"start_col\": 4, \"end_line\": 6, \"end_col\": 61 }\n",
        "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": "
        "\"dashboard_layout_tests_refresh_and_selection_defaults\", \"ignore\": false, "
        "\"ignore_message\": \"\", \"source_path\": "
        "\"crates/app/tests/dashboard_layout_tests.cpp\", "
        "\"start_line\": 13, \"start_col\": 4, \"end_line\": 13, \"end_col\": 57 }\n",
        "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 2, \"benchmarks\": 0, "
        "\"total\": 2, \"ignored\": 0 }\n",
    };
    // Comparing writes() rather than text() also fails if a record is split across writes or two
    // records share one.
    EXPECT_EQ(out.writes(), expected);
}

// The label passed to on_test_discovered becomes the record's type. The quote, tab and backslashes
// are escaped, and the largest 64-bit column is printed in full.
TEST(JsonReport, DiscoveredCaseWithIgnoreMessageWindowsPathAndBenchmarkLabel) {
    RecordingSink out;
    JsonReport report(out);
    TestDescriptor desc = make_desc("b\"ench");
    desc.ignore = true;
    desc.ignore_message = "slow\tone";
    desc.source_file = "crates\\app\\benches\\x.cpp";
    desc.start_line = 1;
    desc.start_col = 2;
    desc.end_line = 3;
    desc.end_col = 18446744073709551615ULL;
    ListingCounts counts;
    // total is tests plus benchmarks, 3 + 1 = 4, while ignored is printed as given and not added.
    counts.tests = 3;
    counts.benchmarks = 1;
    counts.ignored = 1;
    ASSERT_TRUE(report.on_test_discovered(desc, "benchmark"));
    ASSERT_TRUE(report.on_discovery_finish(counts));
    EXPECT_EQ(out.text(),
              "{ \"type\": \"benchmark\", \"event\": \"discovered\", \"name\": \"b\\\"ench\", "
              "\"ignore\": true, \"ignore_message\": \"slow\\tone\", \"source_path\": "
              "\"crates\\\\app\\\\benches\\\\x.cpp\", \"start_line\": 1, \"start_col\": 2, "
              "\"end_line\": 3, \"end_col\": 18446744073709551615 }\n"
              "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 3, \"benchmarks\": 1, "
              "\"total\": 4, \"ignored\": 1 }\n");
}

// An empty listing still writes both suite records, with all counts zero.
TEST(JsonReport, ListingThatSelectsNothing) {
    RecordingSink out;
    JsonReport report(out);
    ASSERT_TRUE(report.on_discovery_start());
    ASSERT_TRUE(report.on_discovery_finish(ListingCounts{}));
    EXPECT_EQ(out.text(),
              "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"
              "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 0, \"benchmarks\": 0, "
              "\"total\": 0, \"ignored\": 0 }\n");
}

TEST(JsonReport, PassingRunOfTheProgramsCases) {
    RecordingSink out;
    JsonReport report(out);
    RunState state = make_state(2, 0, 0);
    // A nullopt seed leaves shuffle_seed out of the started record.
    ASSERT_TRUE(report.on_run_start(2, std::nullopt));
    ASSERT_TRUE(report.on_test_start(grid_case()));
    ASSERT_TRUE(report.on_test_start(defaults_case()));
    // Results are written in the order they arrive, not in start order. exec_time and stdout are
    // left out when the time is absent and the output empty.
    ASSERT_TRUE(report.on_result(defaults_case(), TestOutcome::ok(), std::nullopt, "", state));
    state.passed = 1;
    ASSERT_TRUE(report.on_result(grid_case(), TestOutcome::ok(), std::nullopt, "", state));
    state.passed = 2;
    // 1500 microseconds comes out as 0.0015 seconds in the suite record.
    state.exec_time = 1500us;
    // The suite event follows run_passed: ok here, and failed in FailedRunAndTimingReport.
    ASSERT_TRUE(report.on_run_finish(state));
    EXPECT_TRUE(state.run_passed());
    const std::vector<std::string> expected = {
        "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 2 }\n",
        "{ \"type\": \"test\", \"event\": \"started\", \"name\": "
        "\"dashboard_layout_grid_baseline_defines_three_column_shell\" }\n",
        "{ \"type\": \"test\", \"event\": \"started\", \"name\": "
        "\"dashboard_layout_tests_refresh_and_selection_defaults\" }\n",
        "{ \"type\": \"test\", \"name\": "
        "\"dashboard_layout_tests_refresh_and_selection_defaults\", "
        "\"event\": \"ok\" }\n",
        "{ \"type\": \"test\", \"name\": "
        "\"dashboard_layout_grid_baseline_defines_three_column_shell\", \"event\": \"ok\" }\n",
        "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 2, \"failed\": 0, \"ignored\": 0, "
        "\"measured\": 0, \"filtered_out\": 0, \"exec_time\": 0.0015 }\n",
    };
    EXPECT_EQ(out.writes(), expected);
}

TEST(JsonReport, RunThatSelectsNothing) {
    RecordingSink out;
    JsonReport report(out);
    RunState state;
    state.filtered_out = 2;
    // A zero duration is printed as a bare 0, with no decimal point.
    state.exec_time = 0ns;
    // A run of no tests passes and still writes both suite records.
    ASSERT_TRUE(report.on_run_start(0, std::nullopt));
    ASSERT_TRUE(report.on_run_finish(state));
    EXPECT_TRUE(state.run_passed());
    EXPECT_EQ(out.text(),
              "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 0 }\n"
              "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 0, \"failed\": 0, "
              "\"ignored\": 0, \"measured\": 0, \"filtered_out\": 2, \"exec_time\": 0 }\n");
}

TEST(JsonReport, ShuffledRunNamesItsSeed) {
    // Zero and the largest 64-bit seed are both printed exactly, so a zero seed is not mistaken
    // for no seed.
    for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{18446744073709551615ULL}}) {
        RecordingSink out;
        JsonReport report(out);
        ASSERT_TRUE(report.on_run_start(7, seed));
        EXPECT_EQ(out.text(),
                  "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 7, "
                  "\"shuffle_seed\": " +
                      std::to_string(seed) + " }\n");
    }
}

TEST(JsonReport, ResultRecordPerOutcome) {
    // Each case gives the record after the common head; what names the case when an expectation
    // fails.
    struct ResultCase {
        const char* what;
        TestOutcome outcome;
        std::optional<std::chrono::nanoseconds> exec_time;
        std::string output;
        bool show_output;
        std::optional<std::string> ignore_message;
        std::string tail;  // after "{ \"type\": \"test\", \"name\": \"c\", "
    };
    const ResultCase cases[] = {
        {"ok hides its output",
         TestOutcome::ok(),
         std::nullopt,
         "out\n",
         false,
         {},
         "\"event\": \"ok\" }\n"},
        {"ok with show_output",
         TestOutcome::ok(),
         std::nullopt,
         "out\n",
         true,
         {},
         "\"event\": \"ok\", \"stdout\": \"out\\n\" }\n"},
        {"ok timed",
         TestOutcome::ok(),
         250ms,
         "",
         true,
         {},
         "\"event\": \"ok\", \"exec_time\": 0.25 }\n"},
        {"failed without output",
         TestOutcome::failed(),
         std::nullopt,
         "",
         false,
         {},
         "\"event\": \"failed\" }\n"},
        {"failed with two lines",
         TestOutcome::failed(),
         3ms,
         "a\nb\n",
         false,
         {},
         "\"event\": \"failed\", \"exec_time\": 0.003, \"stdout\": \"a\\nb\\n\" }\n"},
        {"failed with message",
         TestOutcome::failed_with_message("no \"x\"\n"),
         std::nullopt,
         "log",
         false,
         {},
         "\"event\": \"failed\", \"stdout\": \"log\", \"message\": \"no \\\"x\\\"\\n\" }\n"},
        {"ignored",
         TestOutcome::ignored(),
         std::nullopt,
         "",
         false,
         {},
         "\"event\": \"ignored\" }\n"},
        {"ignored with message", TestOutcome::ignored(), std::nullopt, "", false, "not yet",
         "\"event\": \"ignored\", \"message\": \"not yet\" }\n"},
        {"time limit",
         TestOutcome::time_limit_exceeded(),
         1s + 500ms,
         "slow\n",
         false,
         {},
         "\"event\": \"failed\", \"exec_time\": 1.5, \"stdout\": \"slow\\n\", "
         "\"reason\": \"time limit exceeded\" }\n"},
        {"invalid UTF-8 and colours",
         TestOutcome::failed(),
         std::nullopt,
         "\x1b[31m\xff",
         false,
         {},
         "\"event\": \"failed\", \"stdout\": \"\\u001b[31m\xEF\xBF\xBD\" }\n"},
    };
    for (const auto& c : cases) {
        RecordingSink out;
        JsonReport report(out);
        TestDescriptor desc = make_desc("c");
        // The ignored record takes its message from the descriptor, not from the outcome.
        desc.ignore_message = c.ignore_message;
        RunState state;
        state.show_output = c.show_output;
        ASSERT_TRUE(report.on_result(desc, c.outcome, c.exec_time, c.output, state));
        EXPECT_EQ(out.writes(),
                  std::vector<std::string>{"{ \"type\": \"test\", \"name\": \"c\", " + c.tail})
            << c.what;
    }
}

TEST(JsonReport, BenchmarkRecord) {
    // deviation is max minus min, 1500.25 - 1000 = 500.25, and sum is not printed.
    BenchSamples samples{
        .median = 1234.5, .min = 1000, .max = 1500.25, .sum = 0, .mb_per_second = 0};
    RecordingSink out;
    JsonReport report(out);
    const RunState state;
    // The execution time and output given with a bench outcome do not appear in its record.
    ASSERT_TRUE(report.on_result(make_desc("b"), TestOutcome::bench(samples), 5ms, "x", state));
    // mib_per_second is left out while the rate is 0 and written once it is non-zero.
    samples.mb_per_second = 812;
    ASSERT_TRUE(report.on_result(make_desc("b"), TestOutcome::bench(samples), 5ms, "x", state));
    EXPECT_EQ(
        out.text(),
        "{ \"type\": \"bench\", \"name\": \"b\", \"median\": 1234.5, \"deviation\": 500.25 }\n"
        "{ \"type\": \"bench\", \"name\": \"b\", \"median\": 1234.5, \"deviation\": 500.25, "
        "\"mib_per_second\": 812 }\n");
}

TEST(JsonReport, FailedRunAndTimingReport) {
    RecordingSink out;
    JsonReport report(out);
    RunState state = make_state(4, 1, 2, 1);
    state.measured = 3;
    state.filtered_out = 5;
    // Two seconds plus one nanosecond prints as 2.000000001, keeping full nanosecond precision.
    state.exec_time = 2s + 1ns;
    ASSERT_TRUE(report.on_run_finish(state));
    EXPECT_FALSE(state.run_passed());
    // Both times are printed as given, in a separate report record after the suite record.
    ASSERT_TRUE(report.on_merged_doctests_times(1.25, 0.000123));
    EXPECT_EQ(out.text(),
              "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 1, \"failed\": 2, "
              "\"ignored\": 1, \"measured\": 3, \"filtered_out\": 5, \"exec_time\": 2.000000001 }\n"
              "{ \"type\": \"report\", \"total_time\": 1.25, \"compilation_time\": 0.000123 }\n");
}

TEST(JsonReport, TimeoutRecordAndHostileName) {
    RecordingSink out;
    JsonReport report(out);
    ASSERT_TRUE(report.on_timeout(make_desc("na\"me\\x\ty\x1b caf\xC3\xA9")));
    EXPECT_EQ(out.text(),
              "{ \"type\": \"test\", \"event\": \"timeout\", \"name\": "
              "\"na\\\"me\\\\x\\ty\\u001b caf\xC3\xA9\" }\n");
}

TEST(JsonReport, WriteErrorIsReturned) {
    // Constructed with 0, the sink fails every write, and its error code comes back unchanged in
    // each returned status.
    RecordingSink out(0);
    JsonReport report(out);
    const RunState state = make_state(1, 0, 0);
    EXPECT_EQ(report.on_run_start(1, std::nullopt).error().os_code(), 28);
    EXPECT_FALSE(report.on_test_start(grid_case()));
    // Later calls still try to write and fail the same way, and none of them leaves a record
    // behind.
    EXPECT_FALSE(report.on_result(grid_case(), TestOutcome::ok(), std::nullopt, "", state));
    const IoStatus finish = report.on_run_finish(state);
    ASSERT_FALSE(finish);
    EXPECT_EQ(finish.error().os_code(), 28);
    EXPECT_FALSE(report.on_discovery_start());
    EXPECT_TRUE(out.writes().empty());
}

TEST(JsonReport, RetriedCasesCarryTheirAttemptsAndTheSuiteCountsFlakyOnes) {
    RecordingSink out;
    JsonReport report(out);
    RunState state = make_state(2, 0, 0);
    // The fixture delivers two retried cases, and the outcome given here is the final one of the
    // broken case, as its "last" message in the second record shows.
    ASSERT_TRUE(RetriedCases::deliver_both(report, state, "hidden",
                                           TestOutcome::failed_with_message("last")));
    ASSERT_TRUE(report.on_run_finish(state));
    // Earlier failed attempts are nested in failed_attempts with their own stdout and message,
    // copied as JSON strings with no markup escaping. The final attempt's fields stay at top
    // level, and the suite record adds a flaky count.
    EXPECT_EQ(out.writes(),
              (std::vector<std::string>{
                  R"({ "type": "test", "name": "flaky", "event": "ok", "flaky": true, )"
                  R"("attempts": 2, "failed_attempts": [{ "event": "failed", "stdout": )"
                  R"("first\n", "message": "boom" }] })"
                  "\n",
                  R"({ "type": "test", "name": "broken", "event": "failed", "stdout": )"
                  R"("third\n", "message": "last", "attempts": 3, "failed_attempts": [{ )"
                  R"("event": "failed" }, { "event": "failed", "stdout": "second\n", )"
                  R"("message": "again <&>" }] })"
                  "\n",
                  R"({ "type": "suite", "event": "failed", "passed": 1, "failed": 1, )"
                  R"("ignored": 0, "measured": 0, "filtered_out": 0, "flaky": 1 })"
                  "\n"}));
}

}  // namespace
}  // namespace runner
