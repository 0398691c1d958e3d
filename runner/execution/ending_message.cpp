/*
 * Turns a FatalEvent into the failure text of a case that the early end cut short, or into the
 * reason a case that never started is reported as not run. Each message is picked by the event's
 * kind: a fault names its signal, an exit call names the call, and an interrupt falls out of the
 * switch to the text after it.
 */
#include <runner/execution/ending_message.hpp>

namespace runner {

namespace {

// A quick_exit call reads "quick_exit()" whatever its status; otherwise a recorded status of 3
// gives "exit(3)", and no recorded status gives "exit()".
std::string exit_call_text(const FatalEvent& event) {
    return event.kind == FatalEvent::Kind::quick_exit_call ? "quick_exit()"
           : event.exit_status ? "exit(" + std::to_string(*event.exit_status) + ")"
                               : "exit()";
}

}  // namespace

std::string ending_message(const FatalEvent& event, bool raised_by_this_case) {
    switch (event.kind) {
        case FatalEvent::Kind::fault:
            // The case whose own thread raised the fault reads as crashed; any case running beside
            // it reads as cut short.
            return raised_by_this_case
                       ? "the test crashed with " + signal_description(event.signal)
                       : "the run ended before this test finished: a thread crashed with " +
                             signal_description(event.signal);
        case FatalEvent::Kind::exit_call:
        case FatalEvent::Kind::quick_exit_call: {
            const std::string call = exit_call_text(event);
            return raised_by_this_case
                       ? "the test called " + call + " while tests were running"
                       : "the run ended before this test finished: a thread called " + call;
        }
        case FatalEvent::Kind::interrupt:
            // Reaches the interrupt text below, which is the same whichever case was running when
            // it came.
            break;
    }
    return "the run was interrupted by " + signal_description(event.signal) +
           " before this test finished";
}

std::string not_run_message(const FatalEvent& event) {
    switch (event.kind) {
        case FatalEvent::Kind::fault:
            return "not run: the run ended early: a thread crashed with " +
                   signal_description(event.signal);
        case FatalEvent::Kind::exit_call:
        case FatalEvent::Kind::quick_exit_call:
            return "not run: the run ended early: a thread called " + exit_call_text(event);
        case FatalEvent::Kind::interrupt:
            break;
    }
    return "not run: the run was interrupted by " + signal_description(event.signal);
}

}  // namespace runner
