// What the handling of fatal events decides, over the shared state alone: no handler
// is installed and nothing is raised.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <thread>

#include <runner/base/fatal_event_policy.hpp>
#include <runner/base/fatal_event_state.hpp>
#include <runner/base/forked_child.hpp>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace runner::fatal_policy {

// Found by gtest through the namespace of Action, so failed comparisons print names; the array's
// order must match the enumerators' values.
void PrintTo(Action action, std::ostream* out) {
    constexpr const char* names[] = {"pass_on", "end_now", "go_on", "wait_for_end",
                                     "complete_here"};
    *out << names[static_cast<int>(action)];
}

namespace {

using namespace std::chrono_literals;
using Kind = FatalEvent::Kind;

enum class Phase { idle, armed, ending };
enum class Event { fault, early_fault, interrupt, exit_call, quick_exit_call };

// Used only as values that the policy records and the tests compare; no signal is raised.
constexpr int fault_signal = 11;
constexpr int stop_signal = 15;
// Nonzero, so it can be told apart from the 0 that a held interrupt records as its case.
constexpr std::uint64_t tag = 8;

// Idle, armed, or ending by an interrupt held first.
void enter(Phase phase) {
    // Every phase begins armed; idle then disarms, and ending holds an interrupt.
    fatal_state::arm(nullptr, 5s);
    if (phase == Phase::idle) {
        ASSERT_TRUE(fatal_state::disarm());
    }
    if (phase == Phase::ending) {
        // The held interrupt is the first event; the table later checks that held_now still names
        // it.
        ASSERT_TRUE(fatal_state::hold(Kind::interrupt, stop_signal, std::nullopt, 0));
    }
}

Decision decide(Event event, Taker taker) {
    switch (event) {
        case Event::fault:
            return fault(taker, fault_signal);
        case Event::early_fault:
            return early_fault(taker, fault_signal);
        case Event::interrupt:
            return interrupt(taker, stop_signal);
        case Event::exit_call:
            // Status 7 is the value the held-event test and the death tests look for.
            return exit_call(taker, Kind::exit_call, 7);
        case Event::quick_exit_call:
            return exit_call(taker, Kind::quick_exit_call, std::nullopt);
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// The calling thread works for a case, as a worker does.
class FatalEventPolicyTest : public testing::Test {
  protected:
    // The test's own thread stands for a worker of the case with this tag.
    void SetUp() override { set_thread_case_tag(tag); }
    void TearDown() override {
        set_thread_case_tag(0);
        // Runs enter(Phase::idle) after each test.
        enter(Phase::idle);
    }
};

struct Row {
    const char* what;
    Phase phase;
    Event event;
    Taker taker;
    Decision expected;
};

// held means the decision recorded the event as the one the run ends by.
constexpr Decision pass_on{Action::pass_on, false};
constexpr Decision end_now{Action::end_now, false};
constexpr Decision wait{Action::wait_for_end, false};
constexpr Decision held_wait{Action::wait_for_end, true};
constexpr Decision held_go_on{Action::go_on, true};
constexpr Decision held_complete{Action::complete_here, true};

constexpr Taker main_thread = Taker::main_thread;
constexpr Taker other_thread = Taker::other_thread;
constexpr Taker event_thread = Taker::event_thread;

TEST_F(FatalEventPolicyTest, DecidesEveryEventByPhaseAndThread) {
    const Row rows[] = {
        {"a fault without a run", Phase::idle, Event::fault, other_thread, end_now},
        {"a fault on the main thread", Phase::armed, Event::fault, main_thread, end_now},
        {"a fault on a worker", Phase::armed, Event::fault, other_thread, held_wait},
        {"a fault while another is reported", Phase::ending, Event::fault, other_thread, end_now},
        {"an early fault without a run", Phase::idle, Event::early_fault, other_thread, pass_on},
        {"an early fault while another is reported", Phase::ending, Event::early_fault,
         other_thread, pass_on},
        {"an early fault on the main thread", Phase::armed, Event::early_fault, main_thread,
         end_now},
        {"an early fault on a worker", Phase::armed, Event::early_fault, other_thread, held_wait},
        {"an interrupt without a run", Phase::idle, Event::interrupt, main_thread, end_now},
        {"an interrupt on the main thread", Phase::armed, Event::interrupt, main_thread,
         held_go_on},
        {"an interrupt on a worker", Phase::armed, Event::interrupt, other_thread, held_go_on},
        // Such a thread must not return: the bounded wait is its to keep, and a closing
        // console ends the process as the handler returns.
        {"an interrupt on the system's thread", Phase::armed, Event::interrupt, event_thread,
         held_wait},
        {"a second interrupt", Phase::ending, Event::interrupt, event_thread, end_now},
        {"a second interrupt on a worker", Phase::ending, Event::interrupt, other_thread, end_now},
        {"exit() without a run", Phase::idle, Event::exit_call, other_thread, pass_on},
        {"exit() on the main thread", Phase::armed, Event::exit_call, main_thread, held_complete},
        {"exit() on a worker", Phase::armed, Event::exit_call, other_thread, held_wait},
        {"exit() on the main thread while another is reported", Phase::ending, Event::exit_call,
         main_thread, pass_on},
        {"exit() on a worker while another is reported", Phase::ending, Event::exit_call,
         other_thread, wait},
        {"quick_exit() on the main thread", Phase::armed, Event::quick_exit_call, main_thread,
         held_complete},
        {"quick_exit() on a worker", Phase::armed, Event::quick_exit_call, other_thread, held_wait},
        {"quick_exit() on a worker while another is reported", Phase::ending,
         Event::quick_exit_call, other_thread, wait},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        enter(row.phase);
        const Decision decision = decide(row.event, row.taker);
        EXPECT_EQ(decision.action, row.expected.action);
        EXPECT_EQ(decision.held, row.expected.held);
        // Only a held event ends the run; one that is not leaves the state as it was.
        EXPECT_EQ(fatal_state::ending(), row.expected.held || row.phase == Phase::ending);
        // The state stays armed only when it was armed and nothing was held.
        EXPECT_EQ(fatal_state::armed(), !row.expected.held && row.phase == Phase::armed);
        if (row.phase == Phase::ending) {
            EXPECT_EQ(fatal_state::held_now().kind, Kind::interrupt) << "the first event stays";
        }
    }
}

TEST_F(FatalEventPolicyTest, AHeldEventNamesWhatRaisedItAndTheCaseOfItsThread) {
    struct Expected {
        Event event;
        Kind kind;
        int signal;
        std::optional<int> status;
        std::uint64_t case_tag;
    };
    const Expected rows[] = {
        {Event::fault, Kind::fault, fault_signal, std::nullopt, tag},
        {Event::early_fault, Kind::fault, fault_signal, std::nullopt, tag},
        // Whichever thread takes an interrupt, no case raised it.
        {Event::interrupt, Kind::interrupt, stop_signal, std::nullopt, 0},
        {Event::exit_call, Kind::exit_call, 0, 7, tag},
        {Event::quick_exit_call, Kind::quick_exit_call, 0, std::nullopt, tag},
    };
    for (const Expected& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.event));
        enter(Phase::armed);
        // Taken on a worker, which holds every one of these events in the armed phase.
        ASSERT_TRUE(decide(row.event, other_thread).held);
        const std::optional<FatalEvent> event = fatal_state::held();
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->kind, row.kind);
        EXPECT_EQ(event->signal, row.signal);
        EXPECT_EQ(event->exit_status, row.status);
        EXPECT_EQ(event->case_tag, row.case_tag);
    }
}

TEST_F(FatalEventPolicyTest, FaultsAreSaidHeldBackExactlyWhenAFaultWouldBe) {
    for (const Phase phase : {Phase::idle, Phase::armed, Phase::ending})
        for (const Taker taker : {main_thread, other_thread}) {
            // The trace value is phase times ten plus the taker, so each combination shows
            // distinctly.
            SCOPED_TRACE(static_cast<int>(phase) * 10 + static_cast<int>(taker));
            enter(phase);
            const bool said = holds_faults_of(taker);
            EXPECT_EQ(fault(taker, fault_signal).held, said);
            // Faults are held only on a worker while armed.
            EXPECT_EQ(said, phase == Phase::armed && taker == other_thread);
        }
}

TEST_F(FatalEventPolicyTest, TheCallingThreadIsTheMainOneOnlyOnTheMainThread) {
    enter(Phase::armed);
    // gtest runs the test body on the process's main thread; a new thread is an other_thread whose
    // fatal events are held back while armed.
    EXPECT_EQ(this_thread(), main_thread);
    EXPECT_FALSE(fatal_events_held_back_for_this_thread());
    Taker worker = main_thread;
    bool worker_held_back = false;
    std::thread([&] {
        worker = this_thread();
        worker_held_back = fatal_events_held_back_for_this_thread();
    }).join();
    EXPECT_EQ(worker, other_thread);
    EXPECT_TRUE(worker_held_back);
}

// Faults and interrupts have no status: they end by their signal. Exit calls end with 101 whatever
// status they were given.
TEST(FatalEventEndingTest, ExitCallsEndWith101AndTheRestByTheirSignal) {
    FatalEvent event;
    event.signal = fault_signal;
    for (const Kind kind : {Kind::fault, Kind::interrupt}) {
        event.kind = kind;
        EXPECT_EQ(ending_status(event), std::nullopt);
    }
    event.signal = 0;
    event.exit_status = 7;
    for (const Kind kind : {Kind::exit_call, Kind::quick_exit_call}) {
        event.kind = kind;
        EXPECT_EQ(ending_status(event), 101) << "whatever status exit() was given";
    }
}

// The inline ending completes the reports with the held event; it exits itself here.
void report_and_exit(const FatalEvent& event) {
    // 42 shows that the ending got the exit call with status 7; 43 shows it got some other event.
    std::_Exit(event.kind == Kind::exit_call && event.exit_status == 7 ? 42 : 43);
}

TEST(FatalEventEndingDeathTest, CompletingHereHandsTheHeldEventToTheRun) {
    // The statement runs in a death-test child; 44 means complete_here returned or was never
    // chosen.
    EXPECT_EXIT(
        {
            fatal_state::arm(&report_and_exit, 5s);
            if (exit_call(main_thread, Kind::exit_call, 7).action == Action::complete_here)
                complete_here();
            std::_Exit(44);
        },
        testing::ExitedWithCode(42), "");
}

// With no inline ending, the exit call is held, and complete_here ends the process with that
// event's status, 101.
TEST(FatalEventEndingDeathTest, WithoutAnInlineEndingCompletingHereEndsByTheEvent) {
    EXPECT_EXIT(
        {
            fatal_state::arm(nullptr, 5s);
            if (exit_call(main_thread, Kind::exit_call, 7).action == Action::complete_here)
                complete_here();
            std::_Exit(44);
        },
        testing::ExitedWithCode(101), "");
}

#if !defined(_WIN32)
// How the child of fork_and_wait() ended: its exit status, or -1.
int fork_and_wait(int (*in_child)()) {
    // The child ends with _Exit, running none of the parent's test framework's cleanup.
    const pid_t child = fork();
    if (child == 0)
        std::_Exit(in_child());
    int status = 0;
    // -1 covers a failed fork, a failed wait and a child that did not exit normally.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A process forked from the run's ends by its own events, which a worker of the run
// would have held. The run here is a child of the test's, which stays no run's.
TEST_F(FatalEventPolicyTest, AProcessForkedFromTheRunsIsNeverHeldFor) {
    // The middle process records itself as the run's process and arms, and must not count as a
    // forked child; otherwise it exits 1. Its own child must count as forked, end at once on a
    // fault and an interrupt, and hold nothing, for 42 to come back.
    EXPECT_EQ(fork_and_wait([] {
                  record_run_process();
                  fatal_state::arm(nullptr, 5s);
                  if (in_forked_child())
                      return 1;
                  return fork_and_wait([] {
                      const bool ends =
                          in_forked_child() &&
                          fault(other_thread, fault_signal).action == Action::end_now &&
                          interrupt(main_thread, stop_signal).action == Action::end_now;
                      return ends && !fatal_state::held() ? 42 : 2;
                  });
              }),
              42);
}
#endif

}  // namespace
}  // namespace runner::fatal_policy
