// The holding back of fatal events, each in a child process of its own: what the
// run is handed, and that nothing it cannot report leaves the process hanging.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <runner/base/fatal_events.hpp>

namespace runner {
namespace {

using namespace std::chrono_literals;

// Arms with a null first argument and the given grace. A failed arm ends the child with 2, so the
// exit codes 2 to 5 used below each point at the step that went wrong, not at the signal under
// test.
void arm(std::chrono::seconds grace = 30s) {
    if (!arm_fatal_events(nullptr, grace))
        std::_Exit(2);
}

// The event once a thread raised it; ends the child with 3 if none comes.
FatalEvent await_event() {
    // Polls up to 2000 times with 5 ms between polls, so the child waits about ten seconds for a
    // worker's event before giving up with 3.
    for (int i = 0; i < 2000; ++i) {
        if (const std::optional<FatalEvent> event = held_fatal_event())
            return *event;
        std::this_thread::sleep_for(5ms);
    }
    std::_Exit(3);
}

// Runs body on a thread that works for case 7 (tag 8) and lets it go.
template <typename Body>
void on_case_thread(Body body) {
    // The thread is detached so the caller can go on polling or pausing while body raises. The tag
    // is set before body runs, so any event body causes carries 8.
    std::thread([body] {
        set_thread_case_tag(8);
        body();
    }).detach();
}

// Each death test runs its body in a child process. The body's own failure exits (2 to 5) never
// match the expected signal, so any of them fails the test.
TEST(FatalEventsDeathTest, AFaultOnAWorkerIsHeldForTheRunAndEndsTheProcessByItsSignal) {
    EXPECT_EXIT(
        {
            arm();
            on_case_thread([] { std::raise(SIGBUS); });
            const FatalEvent event = await_event();
            if (event.kind != FatalEvent::Kind::fault || event.signal != SIGBUS ||
                event.case_tag != 8)
                std::_Exit(4);
            end_by_fatal_event(event);
        },
        testing::KilledBySignal(SIGBUS), "");
}

// The worker's exit(7) is held as an event that keeps status 7, yet ending by that event exits
// with 101, not 7.
TEST(FatalEventsDeathTest, AnExitCallNamesItsStatusAndEndsWith101) {
    EXPECT_EXIT(
        {
            arm();
            on_case_thread([] { std::exit(7); });
            const FatalEvent event = await_event();
            if (event.kind != FatalEvent::Kind::exit_call || event.exit_status != 7 ||
                event.case_tag != 8)
                std::_Exit(4);
            end_by_fatal_event(event);
        },
        testing::ExitedWithCode(101), "");
}

// SIGTERM is raised on the main thread after it set tag 8, and the held event still has case tag
// 0.
TEST(FatalEventsDeathTest, AnInterruptNamesNoCase) {
    EXPECT_EXIT(
        {
            arm();
            set_thread_case_tag(8);
            std::raise(SIGTERM);
            const FatalEvent event = await_event();
            if (event.kind != FatalEvent::Kind::interrupt || event.case_tag != 0)
                std::_Exit(4);
            end_by_fatal_event(event);
        },
        testing::KilledBySignal(SIGTERM), "");
}

// Nothing collects the first SIGINT, so it stays held, and the second must kill the child at once.
// Reaching _Exit(4) means it did not.
TEST(FatalEventsDeathTest, ASecondInterruptEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            arm();
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::_Exit(4);
        },
        testing::KilledBySignal(SIGINT), "");
}

// A fault raised on the main thread is not held, so the child dies before it reaches _Exit(4).
TEST(FatalEventsDeathTest, AFaultOnTheMainThreadEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            arm();
            std::raise(SIGILL);
            std::_Exit(4);
        },
        testing::KilledBySignal(SIGILL), "");
}

// SIGHUP is held and never collected. The later SIGFPE from a worker must then kill the child by
// itself, and pause blocks the main thread until it does.
TEST(FatalEventsDeathTest, AFaultWhileAnotherIsReportedEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            arm();
            std::raise(SIGHUP);  // held: the run would now be reporting
            on_case_thread([] { std::raise(SIGFPE); });
            pause();
            std::_Exit(4);
        },
        testing::KilledBySignal(SIGFPE), "");
}

// Nobody calls held_fatal_event or end_by_fatal_event, yet with a 1 s grace the child must still
// die by SIGABRT. pause is looped because it returns whenever a handled signal arrives.
TEST(FatalEventsDeathTest, AnEventNobodyReportsEndsTheProcessAfterTheGrace) {
    EXPECT_EXIT(
        {
            arm(1s);
            on_case_thread([] { std::abort(); });
            while (true)
                pause();
        },
        testing::KilledBySignal(SIGABRT), "");
}

// disarm_fatal_events reports success as a bool. After it, SIGTERM takes its default action, so
// reaching _Exit(5) means the handler stayed installed.
TEST(FatalEventsDeathTest, OnceDisarmedTheDefaultHandlingIsBack) {
    EXPECT_EXIT(
        {
            arm();
            if (!disarm_fatal_events())
                std::_Exit(4);
            std::raise(SIGTERM);
            std::_Exit(5);
        },
        testing::KilledBySignal(SIGTERM), "");
}

// Known signals render as name and meaning. SIGUSR1 has no entry and falls back to "signal"
// followed by its number.
TEST(FatalEventsTest, EverySignalIsDescribedByNameAndMeaning) {
    EXPECT_EQ(signal_description(SIGSEGV), "SIGSEGV (segmentation fault)");
    EXPECT_EQ(signal_description(SIGFPE), "SIGFPE (arithmetic error)");
    EXPECT_EQ(signal_description(SIGHUP), "SIGHUP (hangup)");
    EXPECT_EQ(signal_description(SIGUSR1), "signal " + std::to_string(SIGUSR1));
}

}  // namespace
}  // namespace runner
