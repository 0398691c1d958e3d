// The scheduler over cases that run nowhere: what it starts when, what it joins or
// lets go, and the notices it gives while it waits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <runner/execution/case_deadlines.hpp>
#include <runner/execution/fault_ending.hpp>
#include <runner/execution/run_events.hpp>
#include <runner/execution/schedule_cases.hpp>
#include "execution/run_parts.hpp"
#include "support/recording_formatter.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;
using testing::Cases;
using testing::FakeStarter;
using testing::RecordingFormatter;
using Events = std::vector<std::string>;

// One run's parts around a fake starter; joins and let-gos go into the events.
struct Rig {
    // Members are built in declaration order, so the starter's log (the formatter's own event
    // list) and the deadlines' limit from `options` already exist when they are used; moving those
    // fields below their users would hand over unbuilt objects. Sharing one list puts the fake's
    // "join x" and "let go x" between the formatter's start and result events.
    explicit Rig(std::size_t count, RunOptions run_options = {},
                 std::chrono::nanoseconds notice_after = 60s)
        : cases(count),
          options(std::move(run_options)),
          starter(cases, &formatter.events),
          deadlines(notice_after, options.case_time_limit),
          events(formatter, state, cases.selection),
          ending(events, running, starter, nullptr, RunClock::now()) {}

    // Each call builds a new order and scheduler over the rig's parts, and join_ended follows run
    // so that joins the scheduler still owes are made before the test looks at the events.
    IoStatus run(std::uint64_t concurrency) {
        TestOrder order(cases.selection);
        Scheduler scheduler(options, cases.selection, concurrency,
                            {running, starter, deadlines, ending, events}, nullptr);
        const IoStatus status = scheduler.run(order, {});
        scheduler.join_ended();
        return status;
    }

    Cases cases;
    RunOptions options;
    RecordingFormatter formatter;
    RunState state;
    FakeStarter starter;
    RunningCases running{false};
    CaseDeadlines deadlines;
    RunEvents events;
    FaultEnding ending;
};

// With newest_first the fake ends the latest started case that can end, so "a" keeps one place to
// the end while the other place turns over b to e; at concurrency 8 the most in flight is 5, as
// only five cases exist.
TEST(Scheduler, KeepsAtMostTheConcurrencyInFlightAndFillsEachFreedPlace) {
    for (const std::uint64_t concurrency : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(concurrency);
        Rig rig(5);
        rig.starter.newest_first = true;
        ASSERT_TRUE(rig.run(concurrency).ok());
        EXPECT_EQ(rig.starter.most_in_flight, std::min<std::uint64_t>(concurrency, 5));
        EXPECT_EQ(rig.starter.started, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
        EXPECT_EQ(rig.starter.joined.size(), 5u);
        EXPECT_EQ(rig.state.passed, 5u);
    }
    // Results are taken as they come, and each freed place takes the next case at once.
    Rig rig(5);
    rig.starter.newest_first = true;
    ASSERT_TRUE(rig.run(2).ok());
    EXPECT_EQ(rig.formatter.events,
              (Events{"start a", "start b", "join b", "result b ok", "start c", "join c",
                      "result c ok", "start d", "join d", "result d ok", "start e", "join e",
                      "result e ok", "join a", "result a ok"}));
}

// With joins deferred a result is reported before its case is joined: at concurrency 2, "a" is
// joined only just before c's result, and d and e are joined after the last result.
TEST(Scheduler, JoinsACaseWhoseResultIsFinalOnlyConcurrencyCasesLater) {
    Rig rig(5);
    rig.starter.defer_joins = true;
    ASSERT_TRUE(rig.run(2).ok());
    EXPECT_EQ(rig.formatter.events,
              (Events{"start a", "start b", "result a ok", "start c", "result b ok", "start d",
                      "join a", "result c ok", "start e", "join b", "result d ok", "join c",
                      "result e ok", "join d", "join e"}));
}

TEST(Scheduler, FailFastStartsNothingMoreAndLetsTheRunningGo) {
    struct Row {
        std::uint64_t concurrency;
        Events events;
    };
    // At concurrency 1 the failing "a" ends the run before b or c starts; at 2, "a" hangs, so b's
    // failure finds it still running and it is let go instead of joined.
    const Row rows[] = {
        {1, {"start a", "join a", "result a failed"}},
        {2, {"start a", "start b", "join b", "result b failed", "let go a"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.concurrency);
        RunOptions options;
        options.fail_fast = true;
        Rig rig(3, options);
        if (row.concurrency == 1) {
            rig.starter.outcomes.emplace(0, TestOutcome::failed());
        } else {
            rig.starter.hanging = {0};
            rig.starter.outcomes.emplace(1, TestOutcome::failed());
        }
        ASSERT_TRUE(rig.run(row.concurrency).ok());
        EXPECT_EQ(rig.formatter.events, row.events);
        EXPECT_TRUE(rig.running.empty());
    }
}

TEST(Scheduler, DropsAResultOfACaseThatIsNotRunning) {
    Rig rig(2);
    // The stray result sits at the front of the fake's queue, so it is the first the scheduler
    // receives; it gives no event and changes neither case's result.
    rig.starter.send({1, TestOutcome::failed(), std::nullopt, "stray"});
    ASSERT_TRUE(rig.run(1).ok());
    EXPECT_EQ(rig.formatter.events,
              (Events{"start a", "join a", "result a ok", "start b", "join b", "result b ok"}));
}

// Compares by owner, which still works after both buffers have expired; two weak pointers share an
// owner exactly when neither orders before the other.
bool same_buffer(const std::weak_ptr<CaptureBuffer>& x, const std::weak_ptr<CaptureBuffer>& y) {
    return !x.owner_before(y) && !y.owner_before(x);
}

// When held, the fake keeps its own shared pointer to a's buffer, so the run must give b a new
// one; otherwise b gets a's buffer back.
TEST(Scheduler, AJoinedCasesBufferServesTheNextUnlessAThreadStillHoldsIt) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "free");
        Rig rig(2);
        if (held)
            rig.starter.leave_capture_held = {0};
        ASSERT_TRUE(rig.run(1).ok());
        ASSERT_EQ(rig.starter.captures.size(), 2u);
        EXPECT_EQ(same_buffer(rig.starter.captures[0], rig.starter.captures[1]), !held);
    }
}

// "a" never ends by itself, so at concurrency 1 the run waits out the full second, lets a go and
// only then starts b; at 2, b passes first. Either way a's failure carries "so far\n", the text
// the fake put in its capture at start.
TEST(Scheduler, ACasePastTheTimeLimitFailsWithItsOutputAndTheRunGoesOn) {
    for (const std::uint64_t concurrency : {1u, 2u}) {
        SCOPED_TRACE(concurrency);
        RunOptions options;
        options.case_time_limit = 1s;
        Rig rig(2, options);
        rig.starter.hanging = {0};
        rig.starter.prints = {{0, "so far\n"}};
        const auto started = RunClock::now();
        ASSERT_TRUE(rig.run(concurrency).ok());
        EXPECT_GE(RunClock::now() - started, 1s);
        const Events expected =
            concurrency == 1
                ? Events{"start a", "let go a", "result a failed: timed out after 1 s",
                         "start b", "join b",   "result b ok"}
                : Events{"start a",     "start b",  "join b",
                         "result b ok", "let go a", "result a failed: timed out after 1 s"};
        EXPECT_EQ(rig.formatter.events, expected);
        EXPECT_EQ(rig.formatter.results[concurrency == 1 ? 0 : 1].output, "so far\n");
    }
}

TEST(Scheduler, ALongCaseGetsOneNoticeOnlyWhenCasesRunSideBySide) {
    for (const std::uint64_t concurrency : {1u, 2u}) {
        SCOPED_TRACE(concurrency);
        // Notices come after 20 ms, and "b" can end only 150 ms after its start; run alone it
        // draws no notice, beside another case it draws exactly one, reported before its result.
        Rig rig(3, {}, 20ms);
        rig.starter.runs_for = {{1, 150ms}};
        ASSERT_TRUE(rig.run(concurrency).ok());
        int notices = 0;
        for (const std::string& event : rig.formatter.events)
            if (event.starts_with("timeout "))
                ++notices;
        EXPECT_EQ(notices, concurrency == 1 ? 0 : 1);
        if (concurrency == 2) {
            const auto notice =
                std::find(rig.formatter.events.begin(), rig.formatter.events.end(), "timeout b");
            const auto result =
                std::find(rig.formatter.events.begin(), rig.formatter.events.end(), "result b ok");
            EXPECT_LT(notice, result);
        }
        EXPECT_EQ(rig.state.passed, 3u);
    }
}

TEST(Scheduler, AFailedCaseRunsAgainUnseenUntilItPassesOrHasNoAttemptsLeft) {
    const TestOutcome failed = TestOutcome::failed_with_message("boom");
    struct Row {
        const char* name;
        std::uint32_t retries;
        bool fail_fast;
        std::uint64_t concurrency;
        std::vector<std::optional<TestOutcome>> attempts;
        Events events;
        std::size_t failed_attempts;
    };
    // In each row a's retried attempts are joined with no start or result event of their own, and
    // only the last attempt's result is reported; with retries 2 and three failures the last
    // failure is the outcome, so two attempts are kept, and fail-fast then keeps b from starting.
    const Row rows[] = {
        {"passes on the second",
         2,
         false,
         1,
         {failed, TestOutcome::ok()},
         {"start a", "join a", "join a", "result a ok", "start b", "join b", "result b ok"},
         1},
        {"fails every attempt, fail-fast on the last",
         2,
         true,
         1,
         {failed, failed, failed},
         {"start a", "join a", "join a", "join a", "result a failed: boom"},
         2},
        {"fail-fast waits for the final result",
         1,
         true,
         1,
         {failed, TestOutcome::ok()},
         {"start a", "join a", "join a", "result a ok", "start b", "join b", "result b ok"},
         1},
        {"without retries, as before",
         0,
         false,
         1,
         {failed, TestOutcome::ok()},
         {"start a", "join a", "result a failed: boom", "start b", "join b", "result b ok"},
         0},
        {"side by side, fail-fast waits for the final result",
         1,
         true,
         2,
         {failed, TestOutcome::ok()},
         {"start a", "start b", "join a", "join b", "result b ok", "join a", "result a ok"},
         1},
        {"side by side, in the same place",
         3,
         false,
         2,
         {failed, TestOutcome::ok()},
         {"start a", "start b", "join a", "join b", "result b ok", "join a", "result a ok"},
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunOptions options;
        options.retries = row.retries;
        options.fail_fast = row.fail_fast;
        Rig rig(2, options);
        rig.starter.attempts = {{0, row.attempts}};
        rig.starter.prints = {{0, "out\n"}};
        ASSERT_TRUE(rig.run(row.concurrency).ok());
        EXPECT_EQ(rig.formatter.events, row.events);
        const auto a = std::find_if(rig.formatter.results.begin(), rig.formatter.results.end(),
                                    [](const auto& result) { return result.desc.name == "a"; });
        ASSERT_NE(a, rig.formatter.results.end());
        ASSERT_EQ(a->attempts.size(), row.failed_attempts);
        for (const FailedAttempt& attempt : a->attempts) {
            EXPECT_EQ(attempt.outcome.message(), "boom");
            EXPECT_EQ(attempt.output, "out\n");
        }
        EXPECT_EQ(a->output, "out\n");
        // A case counts as flaky only when it ends ok after at least one failed attempt; the
        // comparison turns into 1 or 0.
        EXPECT_EQ(rig.state.flaky,
                  a->outcome.kind() == TestOutcome::Kind::ok ? row.failed_attempts != 0 : 0u);
        EXPECT_TRUE(rig.running.empty());
    }
}

TEST(Scheduler, ACaseTimedOutRunsAgainWithAFreshLimit) {
    RunOptions options;
    options.case_time_limit = 1s;
    options.retries = 1;
    Rig rig(1, options);
    // The first attempt hangs, so after the 1 s limit it is let go, and the second attempt passes
    // within a limit of its own.
    rig.starter.attempts = {{0, {std::nullopt, TestOutcome::ok()}}};
    rig.starter.prints = {{0, "so far\n"}};
    ASSERT_TRUE(rig.run(1).ok());
    EXPECT_EQ(rig.formatter.events, (Events{"start a", "let go a", "join a", "result a ok"}));
    ASSERT_EQ(rig.formatter.results.size(), 1u);
    ASSERT_EQ(rig.formatter.results[0].attempts.size(), 1u);
    EXPECT_EQ(rig.formatter.results[0].attempts[0].outcome.message(), "timed out after 1 s");
    EXPECT_EQ(rig.formatter.results[0].attempts[0].output, "so far\n");
    // The attempt keeps what it listed as its failures.
    const FailureRecords& listed = rig.formatter.results[0].attempts[0].failures;
    ASSERT_EQ(listed.kept.size(), 1u);
    EXPECT_EQ(listed.kept[0].kind, FailureRecord::Kind::time_limit);
    EXPECT_EQ(listed.kept[0].text, "timed out after 1 s");
    EXPECT_EQ(rig.state.flaky, 1u);
}

TEST(Scheduler, WhatAnAttemptLetGoOfSendsIsNeverTakenForTheNextAttempts) {
    RunOptions options;
    options.case_time_limit = 1s;
    options.retries = 1;
    Rig rig(1, options);
    // The fake keeps the let-go attempt's sent id and, when the next attempt starts, queues this
    // failed result under that id; the run has to treat it as the old attempt's and keep the ok.
    rig.starter.attempts = {{0, {std::nullopt, TestOutcome::ok()}}};
    rig.starter.late_result_of_let_go = TestOutcome::failed_with_message("late");
    ASSERT_TRUE(rig.run(1).ok());
    ASSERT_EQ(rig.formatter.results.size(), 1u);
    EXPECT_EQ(rig.formatter.results[0].outcome.kind(), TestOutcome::Kind::ok);
    EXPECT_EQ(rig.state.flaky, 1u);
}

}  // namespace
}  // namespace runner
