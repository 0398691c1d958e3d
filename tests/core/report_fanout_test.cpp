// The fan-out's time rule: a timed record takes every measured time, the shown report
// and the other records only when the run shows times.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <runner/core/report_fanout.hpp>
#include "support/recording_formatter.hpp"

namespace runner {
namespace {

using testing::RecordingFormatter;
using namespace std::chrono_literals;

TEST(ReportFanout, TimesReachTheTimedRecordAndTheRestOnlyWhenShown) {
    for (const bool show_times : {false, true}) {
        SCOPED_TRACE(show_times);
        RecordingFormatter shown, record, timed;
        ReportFanout fanout(shown, {&record}, {&timed}, show_times);
        TestDescriptor desc;
        desc.name = "a";
        RunState state;
        ASSERT_TRUE(fanout.on_run_start(1, std::nullopt));
        ASSERT_TRUE(fanout.on_result(desc, TestOutcome::ok(), 5ms, "", state));
        ASSERT_TRUE(fanout.on_run_finish(state));
        const std::optional<std::chrono::nanoseconds> shown_time =
            show_times ? std::optional<std::chrono::nanoseconds>(5ms) : std::nullopt;
        EXPECT_EQ(shown.results.at(0).exec_time, shown_time);
        EXPECT_EQ(record.results.at(0).exec_time, shown_time);
        EXPECT_EQ(timed.results.at(0).exec_time, std::optional<std::chrono::nanoseconds>(5ms));
        // Every other event reaches all three.
        for (const RecordingFormatter* each : {&shown, &record, &timed})
            EXPECT_EQ(each->events,
                      (std::vector<std::string>{"run start 1", "result a ok", "run finish"}));
    }
}

// A record writes each result before the shown report, a follower after it; every
// other event reaches the shown report first.
TEST(ReportFanout, RecordsComeBeforeTheResultAndFollowersAfterEveryEvent) {
    std::vector<std::string> order;
    // Notes its name for each event it takes.
    class Noting final : public ReportFormatter {
      public:
        Noting(std::vector<std::string>& order, std::string name) : order_(order), name_(name) {}
        IoStatus on_test_start(const TestDescriptor&) override { return note("start"); }
        IoStatus on_result(const TestDescriptor&, const TestOutcome&,
                           std::optional<std::chrono::nanoseconds>, std::string_view,
                           const RunState&) override {
            return note("result");
        }
        IoStatus on_run_finish(const RunState&) override { return note("finish"); }

      private:
        IoStatus note(const std::string& event) {
            order_.push_back(name_ + " " + event);
            return {};
        }
        std::vector<std::string>& order_;
        std::string name_;
    };
    Noting shown(order, "shown"), record(order, "record"), follower(order, "follower");
    ReportFanout fanout(shown, {&record}, {}, true, {&follower});
    TestDescriptor desc;
    RunState state;
    ASSERT_TRUE(fanout.on_test_start(desc));
    ASSERT_TRUE(fanout.on_result(desc, TestOutcome::ok(), std::nullopt, "", state));
    ASSERT_TRUE(fanout.on_run_finish(state));
    EXPECT_EQ(order,
              (std::vector<std::string>{"shown start", "record start", "follower start",
                                        "record result", "shown result", "follower result",
                                        "record finish", "shown finish", "follower finish"}));
}

}  // namespace
}  // namespace runner
