// The notices and the time limit at given times: which case is due when, and what a
// case past the limit fails with.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <runner/execution/case_deadlines.hpp>
#include <runner/execution/run_events.hpp>
#include "execution/run_parts.hpp"
#include "support/recording_formatter.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;
using testing::Cases;
using testing::enter_running;
using testing::FakeStarter;
using testing::RecordingFormatter;

// A fixed starting time, so every expected instant is exact and none depends on the real clock.
const RunClock::time_point t0 = RunClock::time_point() + 1000h;

// next is the earlier of the first notice due and the earliest time limit among running cases.
// Notices fall 10 s after each start, so the first is due at t0 + 10 s. A 3 s limit counts from
// case 0's start at t0, giving t0 + 3 s.
TEST(CaseDeadlines, NextIsTheFirstNoticeOrTheEarliestLimitOfWhatRuns) {
    struct Row {
        const char* what;
        std::optional<std::chrono::seconds> limit;
        bool notices;
        std::optional<RunClock::time_point> next;
    };
    // Cases start at t0 and t0 + 1 s; notices come 10 s after the start.
    const Row rows[] = {
        {"neither", std::nullopt, false, std::nullopt},
        {"notices", std::nullopt, true, t0 + 10s},
        {"limit", 3s, false, t0 + 3s},
        {"limit first", 3s, true, t0 + 3s},
        {"notice first", 30s, true, t0 + 10s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CaseDeadlines deadlines(10s, row.limit);
        // Case 1 is entered before case 0, so the earliest limit is not simply that of the first
        // case entered.
        RunningCases running(false);
        enter_running(running, 1, t0 + 1s);
        enter_running(running, 0, t0);
        if (row.notices) {
            deadlines.give_notice(0, t0);
            deadlines.give_notice(1, t0 + 1s);
        }
        EXPECT_EQ(deadlines.next(running), row.next);
    }
}

// Notices fall 60 s after each start, at t0 + 60, 61 and 62 s. At 59 s none is due. At 61 s a's
// and b's are due, but b has ended, so only a's is sent and c's, at 62 s, is next. After c's is
// sent nothing is left, because each notice is sent once.
TEST(CaseDeadlines, EachCaseStillRunningGetsItsNoticeOnceInStartOrder) {
    Cases cases(3);
    RecordingFormatter formatter;
    RunState state;
    RunEvents events(formatter, state, cases.selection);
    CaseDeadlines deadlines(60s, std::nullopt);
    RunningCases running(false);
    for (std::uint64_t id = 0; id < 3; ++id) {
        enter_running(running, id, t0 + std::chrono::seconds(id));
        deadlines.give_notice(id, t0 + std::chrono::seconds(id));
    }
    // b ends before its notice is due.
    (void)running.take(*running.find(1));

    ASSERT_TRUE(deadlines.send_due(running, t0 + 59s, events).ok());
    EXPECT_TRUE(formatter.events.empty());
    ASSERT_TRUE(deadlines.send_due(running, t0 + 61s, events).ok());  // a's and b's are due
    EXPECT_EQ(formatter.events, (std::vector<std::string>{"timeout a"}));
    EXPECT_EQ(deadlines.next(running), t0 + 62s);
    ASSERT_TRUE(deadlines.send_due(running, t0 + 100s, events).ok());
    ASSERT_TRUE(deadlines.send_due(running, t0 + 200s, events).ok());
    EXPECT_EQ(formatter.events, (std::vector<std::string>{"timeout a", "timeout c"}));
    EXPECT_EQ(deadlines.next(running), std::nullopt);
}

// drop_settled forgets the notices of a and c, which have ended. b's notice, due at t0 + 61 s,
// becomes the next.
TEST(CaseDeadlines, NoticesOfEndedCasesAtTheFrontAreForgotten) {
    CaseDeadlines deadlines(60s, std::nullopt);
    RunningCases running(false);
    for (std::uint64_t id = 0; id < 3; ++id) {
        enter_running(running, id, t0 + std::chrono::seconds(id));
        deadlines.give_notice(id, t0 + std::chrono::seconds(id));
    }
    (void)running.take(*running.find(0));
    (void)running.take(*running.find(2));
    deadlines.drop_settled(running);
    EXPECT_EQ(deadlines.next(running), t0 + 61s);  // b's, the first of a running case
}

// The 2 s limit counts from case 0's start. One nanosecond before t0 + 2 s nothing is taken; at
// exactly that instant the case is taken. It fails with the limit message and what it printed, has
// its exec_time only when the run is timed, is let go through the starter, leaves the running set
// and has its capture closed. Taking again at the same instant finds nothing.
TEST(CaseDeadlines, ACasePastTheLimitFailsWithWhatItPrintedAndIsLetGo) {
    for (const bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "timed" : "untimed");
        Cases cases(2);
        FakeStarter starter(cases);
        CaseDeadlines deadlines(60s, 2s);
        RunningCases running(timed);
        enter_running(running, 0, t0, "printed so far\n");
        enter_running(running, 1, t0 + 1s);
        const std::shared_ptr<CaptureBuffer> capture = running.find(0)->capture;

        EXPECT_EQ(deadlines.take_timed_out(running, starter, t0 + 2s - 1ns), std::nullopt);
        std::optional<CompletedTest> late = deadlines.take_timed_out(running, starter, t0 + 2s);
        ASSERT_TRUE(late.has_value());
        EXPECT_EQ(late->id, 0u);
        EXPECT_EQ(late->outcome.kind(), TestOutcome::Kind::failed_with_message);
        EXPECT_EQ(late->outcome.message(), "timed out after 2 s");
        ASSERT_EQ(late->failures.kept.size(), 1u);
        EXPECT_EQ(late->failures.kept[0].kind, FailureRecord::Kind::time_limit);
        EXPECT_EQ(late->failures.kept[0].text, "timed out after 2 s");
        EXPECT_EQ(late->output, "printed so far\n");
        EXPECT_EQ(late->exec_time,
                  timed ? std::optional<std::chrono::nanoseconds>(2s) : std::nullopt);
        EXPECT_EQ(starter.let_go_ids, (std::vector<std::uint64_t>{0}));
        EXPECT_EQ(running.find(0), nullptr);
        EXPECT_FALSE(capture->append("after the limit"));  // goes to the process instead
        EXPECT_EQ(deadlines.take_timed_out(running, starter, t0 + 2s), std::nullopt);
    }
}

// Adding seconds::max to the start overflows the clock. next gives time_point::max instead, and
// the limit is never reached.
TEST(CaseDeadlines, ALimitBeyondTheClocksRangeNeverPasses) {
    Cases cases(1);
    FakeStarter starter(cases);
    CaseDeadlines deadlines(60s, std::chrono::seconds::max());
    RunningCases running(false);
    enter_running(running, 0, t0);
    EXPECT_EQ(deadlines.next(running), RunClock::time_point::max());
    EXPECT_EQ(deadlines.take_timed_out(running, starter, RunClock::time_point::max() - 1s),
              std::nullopt);
}

}  // namespace
}  // namespace runner
