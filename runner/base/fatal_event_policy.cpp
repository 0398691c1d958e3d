#include <runner/base/fatal_event_policy.hpp>

#include <runner/base/fatal_event_state.hpp>
#include <runner/base/forked_child.hpp>
#include <runner/base/threads.hpp>

namespace runner {
namespace fatal_policy {
namespace {

constexpr Decision end_now{Action::end_now, false};
constexpr Decision pass_on{Action::pass_on, false};

Decision held(Action action) {
    return Decision{action, true};
}

}  // namespace

Decision fault(Taker taker, int signal) {
    if (in_forked_child() || !holds_faults_of(taker) ||
        !fatal_state::hold(FatalEvent::Kind::fault, signal, std::nullopt, thread_case_tag()))
        return end_now;
    return held(Action::wait_for_end);
}

Decision early_fault(Taker taker, int signal) {
    if (!fatal_state::armed())
        return pass_on;
    return fault(taker, signal);
}

Decision interrupt(Taker taker, int signal) {
    if (in_forked_child() ||
        !fatal_state::hold(FatalEvent::Kind::interrupt, signal, std::nullopt, 0))
        return end_now;
    // A thread of the program goes on (the main thread may be the one to report); a
    // thread the system started for the event keeps it from ending the process as it
    // returns, and keeps the bounded wait where the platform has no timer for it.
    return held(taker == Taker::event_thread ? Action::wait_for_end : Action::go_on);
}

Decision exit_call(Taker taker, FatalEvent::Kind kind, std::optional<int> status) {
    if (fatal_state::hold(kind, 0, status, thread_case_tag()))
        return held(taker == Taker::main_thread ? Action::complete_here : Action::wait_for_end);
    // Another event ends the run: no other thread may end the process beneath its
    // reports. The main thread is the one reporting, or the run is over.
    if (fatal_state::ending() && taker != Taker::main_thread)
        return Decision{Action::wait_for_end, false};
    return pass_on;
}

Taker this_thread() {
    return is_main_thread() ? Taker::main_thread : Taker::other_thread;
}

bool holds_faults_of(Taker taker) {
    return fatal_state::armed() && taker != Taker::main_thread;
}

std::optional<int> ending_status(const FatalEvent& event) {
    switch (event.kind) {
        case FatalEvent::Kind::exit_call:
        case FatalEvent::Kind::quick_exit_call:
            return 101;
        case FatalEvent::Kind::fault:
        case FatalEvent::Kind::interrupt:
            break;
    }
    return std::nullopt;
}

void complete_here() {
    const FatalEvent event = fatal_state::held_now();
    if (const InlineEnding complete = fatal_state::inline_ending(); complete != nullptr)
        complete(event);
    end_by_fatal_event(event);
}

}  // namespace fatal_policy

bool fatal_events_held_back_for_this_thread() {
    return fatal_policy::holds_faults_of(fatal_policy::this_thread());
}

}  // namespace runner
