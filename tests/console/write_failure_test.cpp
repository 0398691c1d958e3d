// Every report operation stops at the first failed write and returns its error.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <runner/console/pretty_report.hpp>
#include <runner/console/terse_report.hpp>
#include "console_fixture.hpp"

namespace runner {
namespace {

using std::chrono::milliseconds;
using testing::bench_desc;
using testing::listing_counts;
using testing::make_desc;
using testing::RecordingSink;

using MakeReport = std::function<std::unique_ptr<ReportFormatter>(ConsoleOutput&)>;
using Operation = std::function<IoStatus(ReportFormatter&, const RunState&)>;

// Gives a run-finish report something to write in each list it may show: one success, one failure,
// one time failure and one ignored case with the message "later". show_output is set and the
// success and failure carry output text.
RunState finished_state() {
    RunState state;
    state.show_output = true;
    state.passed = 1;
    state.failed = 2;
    state.ignored = 1;
    state.exec_time = milliseconds(20);
    state.successes = {{make_desc("ok_case"), "hi\n"}};
    state.failures = {{make_desc("bad_case"), "boom\n"}};
    state.time_failures = {{make_desc("slow_case"), ""}};
    TestDescriptor ignored = make_desc("skipped");
    ignored.ignore_message = "later";
    state.ignores = {{ignored, ""}};
    return state;
}

IoStatus finish(ReportFormatter& report, const RunState& state) {
    return report.on_run_finish(state);
}

// Runs the operation against sinks that fail from each write on, in turn.
void expect_stops_at_first_error(const MakeReport& make, const Operation& operation) {
    // The first run uses a sink that never refuses, only to count the operation's writes. Each
    // later run refuses from write fail_at on. For an operation that makes 3 writes, fail_at takes
    // 0, 1 and 2, and each run must keep exactly fail_at writes and refuse exactly one.
    const RunState state = finished_state();
    RecordingSink counting;
    ConsoleOutput counting_out(counting, true);
    auto counting_report = make(counting_out);
    ASSERT_TRUE(operation(*counting_report, state));
    const std::size_t writes = counting.writes().size();
    // An operation that wrote nothing would make the loop below run zero times and pass without
    // checking anything.
    ASSERT_GT(writes, 0u);
    for (std::size_t fail_at = 0; fail_at < writes; ++fail_at) {
        RecordingSink sink(fail_at);
        ConsoleOutput out(sink, true);
        auto report = make(out);
        const IoStatus status = operation(*report, state);
        // The operation must fail and return the refused write's error as StorageFull. Exactly one
        // refusal proves nothing was tried after it, not even in a later RUNNER_TRY step.
        ASSERT_FALSE(status) << "failing from write " << fail_at;
        EXPECT_EQ(status.error().kind(), ErrorKind::StorageFull);
        EXPECT_EQ(sink.writes().size(), fail_at);
        EXPECT_EQ(sink.refused(), 1u) << "a write was attempted after the error";
    }
}

TEST(ReportWriteFailure, EveryOperationReturnsTheFirstError) {
    // Samples for the bench result of the sixth operation; the lambda captures them by value.
    const BenchSamples samples{.median = 10, .min = 9, .max = 11, .sum = 0, .mb_per_second = 5};
    // Both report types, each built once with the third constructor argument false and once with
    // it true; every one is given the same 10.
    const MakeReport reports[] = {
        [](ConsoleOutput& out) {
            return std::make_unique<PrettyReport>(out, 10, false, TimeOptions{});
        },
        [](ConsoleOutput& out) {
            return std::make_unique<PrettyReport>(out, 10, true, TimeOptions{});
        },
        [](ConsoleOutput& out) { return std::make_unique<TerseReport>(out, 10, false); },
        [](ConsoleOutput& out) { return std::make_unique<TerseReport>(out, 10, true); },
    };
    // Each operation is one event sequence. Steps joined by RUNNER_TRY must hand the first failed
    // status straight back, or a later step would write again and be refused a second time.
    const Operation operations[] = {
        [](ReportFormatter& r, const RunState&) -> IoStatus {
            return r.on_test_discovered(make_desc("a"), "test");
        },
        [](ReportFormatter& r, const RunState&) -> IoStatus {
            // A terse listing writes no count line; give it a name line to fail on.
            RUNNER_TRY(r.on_test_discovered(make_desc("a"), "test"));
            return r.on_discovery_finish(listing_counts(1));
        },
        [](ReportFormatter& r, const RunState&) -> IoStatus { return r.on_run_start(1, 7); },
        [](ReportFormatter& r, const RunState&) -> IoStatus {
            // A timeout reported after the start of a bench case.
            RUNNER_TRY(r.on_test_start(bench_desc("b")));
            return r.on_timeout(make_desc("slow"));
        },
        [](ReportFormatter& r, const RunState& s) -> IoStatus {
            // The run is announced with 100 cases, then 90 passes at 60ms. A failure at 200ms, an
            // ignored case and a time-limit case follow, so every one of these result writes can
            // be the one that fails.
            RUNNER_TRY(r.on_run_start(100, std::nullopt));
            for (int i = 0; i < 90; ++i)
                RUNNER_TRY(r.on_result(make_desc("p"), TestOutcome::ok(), milliseconds(60), "", s));
            RUNNER_TRY(
                r.on_result(make_desc("f"), TestOutcome::failed(), milliseconds(200), "", s));
            RUNNER_TRY(r.on_result(make_desc("i"), TestOutcome::ignored(), std::nullopt, "", s));
            return r.on_result(make_desc("t"), TestOutcome::time_limit_exceeded(), std::nullopt, "",
                               s);
        },
        [samples](ReportFormatter& r, const RunState& s) -> IoStatus {
            return r.on_result(bench_desc("b"), TestOutcome::bench(samples), std::nullopt, "", s);
        },
        [](ReportFormatter& r, const RunState& s) -> IoStatus {
            // The run is started before finishing so the finish is written after a run start,
            // using the state from finished_state.
            RUNNER_TRY(r.on_run_start(1, std::nullopt));
            return finish(r, s);
        },
        [](ReportFormatter& r, const RunState&) -> IoStatus {
            return r.on_merged_doctests_times(1, 2);
        },
    };
    // Each of the 4 reports is paired with each of the 8 operations, giving 32 combinations.
    // SCOPED_TRACE names the pair in any failure.
    for (std::size_t report = 0; report < std::size(reports); ++report) {
        for (std::size_t op = 0; op < std::size(operations); ++op) {
            SCOPED_TRACE(::testing::Message() << "report " << report << ", operation " << op);
            expect_stops_at_first_error(reports[report], operations[op]);
        }
    }
}

}  // namespace
}  // namespace runner
