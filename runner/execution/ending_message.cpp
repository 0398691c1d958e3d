#include <runner/execution/ending_message.hpp>

namespace runner {

std::string ending_message(const FatalEvent& event, bool raised_by_this_case) {
    switch (event.kind) {
        case FatalEvent::Kind::fault:
            return raised_by_this_case
                       ? "the test crashed with " + signal_description(event.signal)
                       : "the run ended before this test finished: a thread crashed with " +
                             signal_description(event.signal);
        case FatalEvent::Kind::exit_call:
        case FatalEvent::Kind::quick_exit_call: {
            const std::string call =
                event.kind == FatalEvent::Kind::quick_exit_call ? "quick_exit()"
                : event.exit_status ? "exit(" + std::to_string(*event.exit_status) + ")"
                                    : "exit()";
            return raised_by_this_case
                       ? "the test called " + call + " while tests were running"
                       : "the run ended before this test finished: a thread called " + call;
        }
        case FatalEvent::Kind::interrupt:
            break;
    }
    return "the run was interrupted by " + signal_description(event.signal) +
           " before this test finished";
}

}  // namespace runner
