// What happens next when an event of fatal_events.hpp rises: whether it is held back
// for the run, and what the thread that took it does then. Decided here alike for
// every platform, over the state of fatal_event_state.hpp; the platforms' handlers
// only carry the decision out. Safe in signal handlers and exception filters.
#pragma once

#include <optional>

#include <runner/base/fatal_events.hpp>

namespace runner::fatal_policy {

// The thread an event rises on.
enum class Taker : unsigned char {
    main_thread,
    // Any other thread of the program: a worker, or a thread a case started.
    other_thread,
    // A thread the system started only to deliver the event (Windows's console events).
    event_thread,
};

// The main thread or another thread of the program: the calling one.
Taker this_thread();

enum class Action : unsigned char {
    // Not the run's to hold: the handling goes on as it would without a run.
    pass_on,
    // End the process at once by the system's default action for the event.
    end_now,
    // The thread returns to what it was doing: it may be the one completing the reports.
    go_on,
    // The thread waits for the process to end and never returns: it must neither tear
    // the process down beneath the reports nor run on after its case's end.
    wait_for_end,
    // Complete the reports on this thread, then end by the event (complete_here()).
    complete_here,
};

struct Decision {
    Action action = Action::pass_on;
    // This call held the event: the bounded wait (the grace) starts now, and the
    // process ends by the event when it is over, even if the reports block.
    bool held = false;
    bool operator==(const Decision&) const = default;
};

// A fault (a fatal signal or exception, or abort()). One on the main thread outside a
// case, or once an event is held, cannot be reported and ends the process; so does
// one in a process a case forked.
Decision fault(Taker taker, int signal);

// A fault seen before the system looks for a handler (Windows's stack overflow): the
// search goes on unless the run holds events back.
Decision early_fault(Taker taker, int signal);

// A request to stop from outside: held, whichever thread takes it, and names no case;
// a process a case forked ends by it.
Decision interrupt(Taker taker, int signal);

// A call of exit() (with its status) or quick_exit() from the calling thread.
Decision exit_call(Taker taker, FatalEvent::Kind kind, std::optional<int> status);

// Whether a fault on that thread now would be held back for the run.
bool holds_faults_of(Taker taker);

// The exit status the process ends with by the event, or nothing when it ends by the
// system's default action for the event's signal instead.
std::optional<int> ending_status(const FatalEvent& event);

// Completes the reports on this thread by the inline ending of the run, then ends the
// process by the held event.
[[noreturn]] void complete_here();

}  // namespace runner::fatal_policy
