// The end of a run that an event cuts short: the order and texts of what it delivers,
// and, in a child process, a run whose case crashes or calls exit().
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <runner/execution/fault_ending.hpp>
#include <runner/execution/run_cases.hpp>
#include <runner/execution/run_events.hpp>
#include "execution/run_parts.hpp"
#include "support/recording_formatter.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;
using testing::RecordingFormatter;
using Events = std::vector<std::string>;

const std::string crashed = "the test crashed with " + signal_description(SIGSEGV);
const std::string crashed_beside =
    "the run ended before this test finished: a thread crashed with " + signal_description(SIGSEGV);

// A fault ending's run over `count` cases named a, b, c and on.
struct Parts {
    explicit Parts(std::size_t count) : cases(count) {}
    testing::Cases cases;
    RecordingFormatter formatter;
    RunState state;
    RunEvents events{formatter, state, cases.selection};
    RunningCases running{true};
    testing::FakeStarter starter{cases};
    FaultEnding ending{events, running, starter, nullptr, RunClock::now()};
};

// Cases a to e; c, a, d and b run, started in that order, b's result was sent, and
// so was one of e, which no longer runs.
struct Cut : Parts {
    Cut() : Parts(5) {
        const RunClock::time_point now = RunClock::now();
        for (const std::uint64_t id : {2, 0, 3, 1})
            testing::enter_running(running, id, now, cases.selection[id].desc.name + " printed\n");
        starter.hanging = {0, 1, 2, 3, 4};
        starter.send({1, TestOutcome::ok(), std::nullopt, "b passed\n"});
        starter.send({4, TestOutcome::failed(), std::nullopt, "e stray\n"});
    }
};

TEST(FaultEnding, DeliversWhatWasSentThenWhatRunsTheRaiserFirstAndFinishes) {
    struct Row {
        const char* what;
        std::vector<FatalEvent> events;  // each ends the run alike
        Events delivered;
    };
    const std::string exited = "the test called exit(3) while tests were running";
    const std::string exited_beside =
        "the run ended before this test finished: a thread called exit(3)";
    const std::string interrupted =
        "the run was interrupted by " + signal_description(SIGINT) + " before this test finished";
    const Row rows[] = {
        {"a crash in d",
         {{FatalEvent::Kind::fault, SIGSEGV, std::nullopt, 4}},
         {"result b ok", "result d failed: " + crashed, "result c failed: " + crashed_beside,
          "result a failed: " + crashed_beside, "run finish"}},
        {"exit(3) in a",
         {{FatalEvent::Kind::exit_call, 0, 3, 1}},
         {"result b ok", "result a failed: " + exited, "result c failed: " + exited_beside,
          "result d failed: " + exited_beside, "run finish"}},
        // A thread of no case, or of one that no longer runs, names no raiser.
        {"a crash outside the cases, or in e",
         {{FatalEvent::Kind::fault, SIGSEGV, std::nullopt, 0},
          {FatalEvent::Kind::fault, SIGSEGV, std::nullopt, 5}},
         {"result b ok", "result c failed: " + crashed_beside, "result a failed: " + crashed_beside,
          "result d failed: " + crashed_beside, "run finish"}},
        {"an interrupt",
         {{FatalEvent::Kind::interrupt, SIGINT, std::nullopt, 0}},
         {"result b ok", "result c failed: " + interrupted, "result a failed: " + interrupted,
          "result d failed: " + interrupted, "run finish"}},
    };
    for (const Row& row : rows)
        for (const FatalEvent& event : row.events) {
            SCOPED_TRACE(row.what);
            Cut cut;
            ASSERT_TRUE(cut.ending.complete(event).ok());
            EXPECT_EQ(cut.formatter.events, row.delivered);
            // The sent result keeps its own output; the others show what they printed.
            ASSERT_EQ(cut.formatter.results.size(), 4u);
            for (const testing::RecordedResult& result : cut.formatter.results) {
                const std::string name = result.desc.name;
                EXPECT_EQ(result.output, name == "b" ? "b passed\n" : name + " printed\n") << name;
                EXPECT_EQ(result.exec_time.has_value(), name != "b") << name;  // the run is timed
            }
            // The sent one is let go, not joined: its thread may wait on the crashed one.
            EXPECT_EQ(cut.starter.let_go_ids, (std::vector<std::uint64_t>{1}));
            EXPECT_TRUE(cut.starter.joined.empty());
            EXPECT_TRUE(cut.running.empty());
            EXPECT_EQ(cut.state.passed, 1u);
            EXPECT_EQ(cut.state.failed, 3u);
            EXPECT_TRUE(cut.state.exec_time.has_value());
        }
}

// Cases a to g: a and b run, the tests f and g and the second of the benchmarks c and
// d have not started. Those three are reported as not run, after the running ones, in
// the order they would have started, and counted with the ignored ones.
TEST(FaultEnding, DeliversTheCasesThatNeverStartedAsNotRun) {
    struct Row {
        FatalEvent event;
        std::string reason;
    };
    const Row rows[] = {
        {{FatalEvent::Kind::fault, SIGSEGV, std::nullopt, 4},
         "not run: the run ended early: a thread crashed with " + signal_description(SIGSEGV)},
        {{FatalEvent::Kind::exit_call, 0, 3, 1},
         "not run: the run ended early: a thread called exit(3)"},
        {{FatalEvent::Kind::quick_exit_call, 0, std::nullopt, 1},
         "not run: the run ended early: a thread called quick_exit()"},
        {{FatalEvent::Kind::interrupt, SIGINT, std::nullopt, 0},
         "not run: the run was interrupted by " + signal_description(SIGINT)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        Parts run(7);
        for (const std::uint64_t id : {0, 1})
            testing::enter_running(run.running, id, RunClock::now(), "");
        TestOrder tests(run.cases.selection);
        for (int taken = 0; taken < 5; ++taken)
            (void)tests.take();
        const std::vector<std::uint64_t> benches{2, 3};
        run.ending.pending().track(tests, benches);
        run.ending.pending().bench_started();
        ASSERT_TRUE(run.ending.complete(row.event).ok());
        ASSERT_EQ(run.formatter.events.size(), 9u);
        const Events tail(run.formatter.events.end() - 7, run.formatter.events.end());
        EXPECT_EQ(tail, (Events{"start f", "result f not run", "start g", "result g not run",
                                "start d", "result d not run", "run finish"}));
        for (std::size_t i = 2; i < run.formatter.results.size(); ++i) {
            EXPECT_EQ(run.formatter.results[i].desc.ignore_message, row.reason);
            EXPECT_EQ(run.formatter.results[i].outcome.message(), row.reason);
        }
        EXPECT_EQ(run.formatter.ignored, 3u);
        EXPECT_TRUE(run.ending.pending().take_all().empty());
    }
}

// Fails its second result.
class FailingFormatter final : public ReportFormatter {
  public:
    int results = 0;
    bool finished = false;
    IoStatus on_result(const TestDescriptor&, const TestOutcome&,
                       std::optional<std::chrono::nanoseconds>, std::string_view,
                       const RunState&) override {
        if (++results == 2)
            return IoError::from_kind(ErrorKind::BrokenPipe);
        return {};
    }
    IoStatus on_run_finish(const RunState&) override {
        finished = true;
        return {};
    }
};

TEST(FaultEnding, AnErrorOfTheReportsEndsTheCompletionWithIt) {
    Cut cut;
    FailingFormatter formatter;
    RunEvents events(formatter, cut.state, cut.cases.selection);
    FaultEnding ending(events, cut.running, cut.starter, nullptr, RunClock::now());
    const IoStatus status = ending.complete({FatalEvent::Kind::fault, SIGSEGV, std::nullopt, 4});
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind(), ErrorKind::BrokenPipe);
    EXPECT_EQ(formatter.results, 2);
    EXPECT_FALSE(formatter.finished);
}

// A whole run in a child process: its ending hook prints what the reports saw.
RecordingFormatter* recorded = nullptr;

void print_and_exit(const IoStatus& reports, const FatalEvent& event) {
    std::string seen = reports.ok() ? "reports complete" : "reports failed";
    for (const std::string& line : recorded->events)
        seen += " | " + line;
    if (!recorded->results.empty())
        seen += " | output " + recorded->results.front().output;
    std::fprintf(stderr, "%s\n", seen.c_str());
    std::_Exit(event.kind == FatalEvent::Kind::exit_call ? 30 + event.exit_status.value_or(0) : 20);
}

void never_return(const IoStatus&, const FatalEvent&) {
    while (true)
        std::this_thread::sleep_for(1h);
}

TestCase case_of(std::string name, TestFn body) {
    TestCase test{TestDescriptor{}, TestBody::static_test(std::move(body))};
    test.desc.name = std::move(name);
    return test;
}

// b misbehaves while c, started after it, waits.
void run_misbehaving(TestFn misbehave, RunEnding ending, std::chrono::seconds grace = 5s) {
    static RecordingFormatter formatter;
    recorded = &formatter;
    std::vector<TestCase> cases;
    cases.push_back(case_of("b", [misbehave] {
        std::printf("b before\n");
        return misbehave();
    }));
    cases.push_back(case_of("c", [] {
        std::this_thread::sleep_for(1h);
        return TestFnResult{};
    }));
    RunSeams seams;
    seams.ending_grace = grace;
    (void)run_cases_with({}, std::move(cases), formatter, 2, seams, ending);
    std::_Exit(1);  // the run never returns
}

// The text as a regular expression that matches it alone.
std::string literally(const std::string& text) {
    std::string pattern;
    for (const char c : text) {
        if (std::string_view("()[]{}|.*+?^$\\").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

TEST(FaultEndingDeathTest, ACrashInACaseCompletesTheReportsBeforeTheProcessEnds) {
    const std::string expected = literally(
        "reports complete | run start 2 | start b | start c | result b failed: " + crashed +
        " | result c failed: " + crashed_beside + " | run finish | output b before\n");
    EXPECT_EXIT(run_misbehaving(
                    []() -> TestFnResult {
                        std::raise(SIGSEGV);
                        return {};
                    },
                    &print_and_exit),
                ::testing::ExitedWithCode(20), expected);
}

TEST(FaultEndingDeathTest, AnExitInACaseNamesItsStatus) {
    EXPECT_EXIT(run_misbehaving(
                    []() -> TestFnResult {
                        std::fflush(stdout);
                        std::exit(3);
                    },
                    &print_and_exit),
                ::testing::ExitedWithCode(33),
                "reports complete .*result b failed: the test called exit\\(3\\) while tests "
                "were running .*result c failed: the run ended before this test finished: a "
                "thread called exit\\(3\\) .*run finish");
}

TEST(FaultEndingDeathTest, AnEndingThatDoesNotReturnIsCutShortByTheEventAfterTheGrace) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EXIT(run_misbehaving(
                    []() -> TestFnResult {
                        std::raise(SIGSEGV);
                        return {};
                    },
                    &never_return, 1s),
                ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

}  // namespace
}  // namespace runner
