// The log report and its lines.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <runner/core/report_fanout.hpp>
#include <runner/core/text_forms.hpp>
#include <runner/reports/log_lines.hpp>
#include <runner/reports/log_report.hpp>
#include "report_fixture.hpp"
#include "support/scratch_dir.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;
using namespace runner::testing;

// A result line is the outcome word, then ": message" when there is one, then the name, then the
// time in seconds with three decimals inside < >, and a newline. The message is written as is,
// newline included, and an ignored case's reason comes from its descriptor, not from the outcome.
TEST(LogLines, ResultLinePerOutcome) {
    struct LineCase {
        TestOutcome outcome;
        std::optional<std::string> ignore_message;
        std::optional<std::chrono::nanoseconds> exec_time;
        std::string expected;
    };
    const LineCase cases[] = {
        {TestOutcome::ok(), {}, {}, "ok case\n"},
        {TestOutcome::ok(), {}, 3ms, "ok case <0.003s>\n"},
        {TestOutcome::ok(), {}, 250ms, "ok case <0.250s>\n"},
        {TestOutcome::failed(), {}, {}, "failed case\n"},
        {TestOutcome::failed_with_message("two\nlines"), {}, {}, "failed: two\nlines case\n"},
        {TestOutcome::ignored(), {}, {}, "ignored case\n"},
        {TestOutcome::ignored(), "not now", {}, "ignored: not now case\n"},
        {TestOutcome::time_limit_exceeded(),
         {},
         1s + 2ms,
         "failed (time limit exceeded) case <1.002s>\n"},
    };
    for (const auto& c : cases) {
        TestDescriptor desc = make_desc("case");
        desc.ignore_message = c.ignore_message;
        EXPECT_EQ(result_log_line(desc, c.outcome, c.exec_time), c.expected);
    }
}

// The rerun note goes right after the outcome word and before any ": message", so the line reads
// "failed after 2 attempts: boom" with the note ahead of the message.
TEST(LogLines, ACaseThatRanAgainHasItsNoteAfterTheWord) {
    struct Row {
        TestOutcome outcome;
        std::string_view note;
        std::string expected;
    };
    const Row rows[] = {
        {TestOutcome::ok(), " (flaky: passed on attempt 2 of 3)",
         "ok (flaky: passed on attempt 2 of 3) case <0.003s>\n"},
        {TestOutcome::failed(), " after 3 attempts", "failed after 3 attempts case <0.003s>\n"},
        {TestOutcome::failed_with_message("boom"), " after 2 attempts",
         "failed after 2 attempts: boom case <0.003s>\n"},
        {TestOutcome::time_limit_exceeded(), " after 2 attempts",
         "failed (time limit exceeded) after 2 attempts case <0.003s>\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(result_log_line(make_desc("case"), row.outcome, 3ms, row.note), row.expected);
}

// A bench line is the figures the console shows for the samples, followed by the name.
TEST(LogLines, BenchLineCarriesTheConsoleFigures) {
    const BenchSamples samples{
        .median = 1005.3, .min = 1000, .max = 1010, .sum = 0, .mb_per_second = 3};
    EXPECT_EQ(result_log_line(make_desc("b"), TestOutcome::bench(samples), std::nullopt),
              bench_figures(samples) + " b\n");
}

// Names go into the log byte for byte, with no escaping or replacement of control or invalid
// bytes. A listing line is the given kind word followed by the name.
TEST(LogLines, NamesAreWrittenUnchanged) {
    const TestDescriptor desc = make_desc("we\"ird\x1b\xff name");
    EXPECT_EQ(result_log_line(desc, TestOutcome::ok(), std::nullopt), "ok we\"ird\x1b\xff name\n");
    EXPECT_EQ(listing_log_line(desc, "benchmark"), "benchmark we\"ird\x1b\xff name\n");
    EXPECT_EQ(listing_log_line(grid_case(), "test"),
              "test dashboard_layout_grid_baseline_defines_three_column_shell\n");
}

class LogFileTest : public ScratchDirTest {};

// Reads the log whenever the shown report gets an event, to see what was recorded by then.
class LogPeekingReport final : public ReportFormatter {
  public:
    explicit LogPeekingReport(std::filesystem::path log) : log_(std::move(log)) {}
    IoStatus on_test_discovered(const TestDescriptor& desc, std::string_view) override {
        seen.push_back(desc.name + ": " + file_text(log_));
        return {};
    }
    IoStatus on_result(const TestDescriptor& desc, const TestOutcome&,
                       std::optional<std::chrono::nanoseconds>, std::string_view,
                       const RunState&) override {
        seen.push_back(desc.name + ": " + file_text(log_));
        return {};
    }
    std::vector<std::string> seen;

  private:
    std::filesystem::path log_;
};

// A result is in the log before the report shows it; a listed case is shown first.
TEST_F(LogFileTest, LogReportRecordsBesideTheShownReport) {
    const auto path = dir_ / "fanout.log";
    IoResult<std::unique_ptr<LogReport>> log = LogReport::create(path);
    ASSERT_TRUE(log);
    LogPeekingReport shown(path);
    // The fanout takes this report as the shown one and the log as an extra report.
    ReportFanout fanout(shown, {log.value().get()});
    RunState state;
    ASSERT_TRUE(fanout.on_test_discovered(make_desc("listed"), "test"));
    ASSERT_TRUE(fanout.on_result(make_desc("ran"), TestOutcome::ok(), std::nullopt, "", state));
    // The log is still empty when the shown report gets the discovery. By the time the shown
    // report gets the result, the log already holds both lines, so each result reaches the log
    // first.
    EXPECT_EQ(shown.seen, (std::vector<std::string>{"listed: ", "ran: test listed\nok ran\n"}));
    ASSERT_TRUE(fanout.on_run_finish(state));
    EXPECT_TRUE(state.run_passed());
    // After finish the file holds exactly the two lines, with nothing added at the end of the run.
    EXPECT_EQ(read(path), "test listed\nok ran\n");
}

TEST_F(LogFileTest, ACaseThatRanAgainIsNamedSoInItsLine) {
    const auto path = dir_ / "retried.log";
    IoResult<std::unique_ptr<LogReport>> log = LogReport::create(path);
    ASSERT_TRUE(log);
    RunState state;
    // Two retries allow three attempts, which matches the "of 3" in the flaky line.
    state.retries = 2;
    ASSERT_TRUE(deliver_retried(*log.value(), state, make_desc("flaky"), TestOutcome::ok(), "",
                                RetriedCases::flaky_attempts()));
    ASSERT_TRUE(deliver_retried(*log.value(), state, make_desc("broken"),
                                RetriedCases::broken_outcome(), "",
                                RetriedCases::broken_attempts()));
    // A case delivered with no earlier attempts gets no note in its line.
    ASSERT_TRUE(deliver_retried(*log.value(), state, make_desc("once"), TestOutcome::ok(), "", {}));
    EXPECT_EQ(read(path),
              "ok (flaky: passed on attempt 2 of 3) flaky\n"
              "failed (time limit exceeded) after 3 attempts broken\nok once\n");
}

TEST_F(LogFileTest, LogReportThatCannotBeCreatedIsAnOsError) {
    // The parent directory does not exist, so creating the log fails with NotFound instead of
    // making directories.
    const IoResult<std::unique_ptr<LogReport>> log = LogReport::create(dir_ / "missing" / "x.log");
    ASSERT_FALSE(log);
    EXPECT_EQ(log.error().kind(), ErrorKind::NotFound);
}

}  // namespace
}  // namespace runner
