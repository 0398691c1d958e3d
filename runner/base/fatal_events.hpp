// What can end a run before its cases finish: a fatal signal in one of its threads,
// a call of exit() or quick_exit() from a case, or a request to stop from outside.
// While a run is armed, such an event is held back and handed to the run, which
// completes its reports and then ends the process as the event asks.
//
// Per platform (linux/fatal_events.cpp, windows/fatal_events.cpp): the handlers, and
// signal_description(), arm_fatal_events(), disarm_fatal_events(),
// end_by_fatal_event() and the signal stacks. fatal_event_policy.cpp: what to do on
// an event, and fatal_events_held_back_for_this_thread(). fatal_event_state.cpp: the
// case tags and held_fatal_event().
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <runner/base/io_error.hpp>

namespace runner {

struct FatalEvent {
    enum class Kind : unsigned char { fault, exit_call, quick_exit_call, interrupt };
    Kind kind = Kind::fault;
    // fault and interrupt: the signal. On Windows a fault's structured exception code
    // (abort() keeps SIGABRT), and SIGINT, SIGBREAK or SIGTERM for Ctrl+C, Ctrl+Break
    // and the console's closing.
    int signal = 0;
    // exit_call: the status passed to exit().
    std::optional<int> exit_status;
    // The case the raising thread worked for; 0 when it worked for none.
    std::uint64_t case_tag = 0;
};

// The signal's name and what it means: "SIGSEGV (segmentation fault)"; on Windows
// "exception 0xC0000005 (access violation)" or "Ctrl+C (interrupt)".
std::string signal_description(int signal);

// The case the calling thread works for, 0 for none. Threads it starts inherit it.
void set_thread_case_tag(std::uint64_t tag);
std::uint64_t thread_case_tag();

// Called on the main thread when an event rises there while a case runs on it; it
// completes the reports and never returns.
using InlineEnding = void (*)(const FatalEvent&);

// Holds events back for the calling run until disarm_fatal_events(). An event on the
// main thread outside a case, a second event, or one after the run ends the process
// at once by the system's default action. Once an event is held, the process ends by
// it after `grace` at the latest, even if completing the reports blocks.
IoStatus arm_fatal_events(InlineEnding inline_ending, std::chrono::seconds grace);

// Whether a fatal signal raised by the calling thread now would be held back for the
// run to report.
bool fatal_events_held_back_for_this_thread();

// The event held back for the run, once there is one. Only atomics change when an
// event rises, so the run looks here now and then rather than being woken.
std::optional<FatalEvent> held_fatal_event();

// Stops holding events back and puts the previous handling in place. False when an
// event was held first: the run must then end by it (held_fatal_event() has it at
// once or very soon).
bool disarm_fatal_events();

// Ends the process as the event asks: a signal by its default action, so that the
// caller sees the signal and a core can be taken; an exit call with status 101.
[[noreturn]] void end_by_fatal_event(const FatalEvent& event);

// Gives the calling thread an alternate stack for the signal handlers, so that a
// stack overflow can still be reported, and returns it; nothing when the thread
// already has one (a sanitizer runtime's) or none can be had. The stack stays the
// thread's until the thread ends; release_signal_stack() then makes it reusable.
// Stacks are kept for reuse: a run starts a thread per case, and a fresh allocation
// each time shows in its speed. On Windows the thread's own stack keeps room back
// instead (a stack guarantee), and nothing is returned.
void* install_signal_stack();
// The same with a stack that an earlier call returned to a thread that has ended, or
// a fresh one when `reuse` is null.
void* install_signal_stack(void* reuse);

// Makes the stack of a thread that has ended reusable.
void release_signal_stack(void* stack);

// An alternate signal stack for the life of the scope, for threads that nobody joins.
class SignalStackScope {
  public:
    SignalStackScope() : stack_(install_signal_stack()) {}
    ~SignalStackScope();
    SignalStackScope(const SignalStackScope&) = delete;
    SignalStackScope& operator=(const SignalStackScope&) = delete;

  private:
    void* stack_;
};

}  // namespace runner
