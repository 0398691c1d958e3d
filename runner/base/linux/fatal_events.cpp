/*
 * Routes the process's fatal events (fault signals, stop signals, and exit() or quick_exit()
 * calls) into fatal_policy, which decides per thread what each event does; carry_out then acts on
 * that decision. arm_fatal_events registers the exit hooks once and installs the signal handlers,
 * saving the handlers they replace. disarm_fatal_events restores those handlers only when
 * fatal_state reports that it was armed. A held event starts an alarm of the grace time, after
 * which on_deadline ends the process by that event. Fault handlers run on alternate stacks kept on
 * a mutex-guarded free list.
 */
#include <runner/base/fatal_events.hpp>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <runner/base/fatal_event_policy.hpp>
#include <runner/base/fatal_event_state.hpp>
#include <runner/base/forked_child.hpp>
#include <runner/base/process.hpp>

namespace runner {
namespace {

constexpr std::array fault_signals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::array stop_signals{SIGINT, SIGTERM, SIGHUP};
// install fills these with the handlers it replaced and restore reads them back; they are indexed
// like the signal arrays.
std::array<struct sigaction, fault_signals.size()> previous_fault{};
std::array<struct sigaction, stop_signals.size()> previous_stop{};

void set_default_and_raise(int sig) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    // A signal is blocked while its own handler runs, so it is unblocked here so that raise
    // delivers it at once with the default action.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

// The thread that raised a held event waits here for the process to end.
[[noreturn]] void park() {
    sigset_t all;
    sigfillset(&all);
    for (;;)
        sigsuspend(&all);
}

// The bounded wait: ends the process by the held event.
void on_deadline(int) {
    const FatalEvent event = fatal_state::held_now();
    if (const std::optional<int> status = fatal_policy::ending_status(event))
        _exit(*status);
    set_default_and_raise(event.signal);
    // Reached only if the default action did not end the process. The status follows the shell
    // convention of 128 plus the signal number.
    _exit(128 + event.signal);
}

void start_bounded_wait() {
    struct sigaction action {};
    action.sa_handler = &on_deadline;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(fatal_state::grace_seconds());
}

// Carries out a decision on event `sig`; returns when the thread is to go on.
void carry_out(fatal_policy::Decision decision, int sig) {
    if (decision.held)
        start_bounded_wait();
    switch (decision.action) {
        case fatal_policy::Action::pass_on:
        case fatal_policy::Action::go_on:
            return;
        case fatal_policy::Action::end_now:
            set_default_and_raise(sig);
            return;
        case fatal_policy::Action::wait_for_end:
            park();
        case fatal_policy::Action::complete_here:
            fatal_policy::complete_here();
    }
}

void on_fault(int sig) {
    carry_out(fatal_policy::fault(fatal_policy::this_thread(), sig), sig);
}

void on_stop(int sig) {
    // The interrupted thread goes on: it must find errno as it left it.
    const int saved_errno = errno;
    carry_out(fatal_policy::interrupt(fatal_policy::this_thread(), sig), sig);
    errno = saved_errno;
}

void on_exit_call(int status, void*) {
    // A child a case forked ends as it asked, before any handler of the run's copy.
    if (in_forked_child())
        end_forked_child(status);
    carry_out(
        fatal_policy::exit_call(fatal_policy::this_thread(), FatalEvent::Kind::exit_call, status),
        0);
}

void on_quick_exit_call() {
    carry_out(fatal_policy::exit_call(fatal_policy::this_thread(),
                                      FatalEvent::Kind::quick_exit_call, std::nullopt),
              0);
}

template <std::size_t N>
void install(const std::array<int, N>& signals, std::array<struct sigaction, N>& previous,
             void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    // Every handler blocks the stop signals while it runs, so SIGINT, SIGTERM or SIGHUP cannot
    // enter on_stop on top of a handler that is already deciding on an event.
    for (const int sig : stop_signals)
        sigaddset(&action.sa_mask, sig);
    for (std::size_t i = 0; i < N; ++i)
        sigaction(signals[i], &action, &previous[i]);
}

template <std::size_t N>
void restore(const std::array<int, N>& signals, const std::array<struct sigaction, N>& previous) {
    for (std::size_t i = 0; i < N; ++i)
        sigaction(signals[i], &previous[i], nullptr);
}

// Room for a handler's frames on top of what the system saves there.
std::size_t signal_stack_size() {
    // At least 64 KiB, or the system's SIGSTKSZ where that is larger.
    return std::max<std::size_t>(std::size_t{64} << 10, SIGSTKSZ);
}

// Alternate stacks no thread uses, each holding the next one in its first bytes.
// Never freed: a run needs as many as cases run at once.
std::mutex spare_stacks_mutex;
void* spare_stacks = nullptr;

void* take_signal_stack() {
    {
        std::lock_guard lock(spare_stacks_mutex);
        if (void* const stack = spare_stacks) {
            // Pops the head of the free list: its first bytes hold the next spare stack, as
            // release_signal_stack left them.
            spare_stacks = *static_cast<void**>(stack);
            return stack;
        }
    }
    return std::malloc(signal_stack_size());
}

}  // namespace

std::string signal_description(int sig) {
    struct Described {
        int signal;
        const char* name;
        const char* meaning;
    };
    static constexpr std::array<Described, 8> described{{
        {SIGSEGV, "SIGSEGV", "segmentation fault"},
        {SIGBUS, "SIGBUS", "bus error"},
        {SIGILL, "SIGILL", "illegal instruction"},
        {SIGFPE, "SIGFPE", "arithmetic error"},
        {SIGABRT, "SIGABRT", "abort"},
        {SIGINT, "SIGINT", "interrupt"},
        {SIGTERM, "SIGTERM", "termination request"},
        {SIGHUP, "SIGHUP", "hangup"},
    }};
    for (const Described& entry : described)
        if (entry.signal == sig)
            return std::string(entry.name) + " (" + entry.meaning + ")";
    return "signal " + std::to_string(sig);
}

IoStatus arm_fatal_events(InlineEnding complete, std::chrono::seconds grace) {
    static std::once_flag once;
    static int setup_error = 0;
    // Exit hooks cannot be unregistered, so they are registered once per process. A failure is
    // remembered and makes every later call fail with the same error before anything is armed.
    std::call_once(once, [] {
        if (on_exit(&on_exit_call, nullptr) != 0 || at_quick_exit(&on_quick_exit_call) != 0)
            setup_error = ENOMEM;
    });
    if (setup_error != 0)
        return IoError::from_os(setup_error);
    fatal_state::arm(complete, grace);
    // SA_ONSTACK lets a fault handler run on the thread's alternate stack, where one is installed,
    // so a fault from an exhausted stack can still be handled.
    install(fault_signals, previous_fault, &on_fault, SA_ONSTACK | SA_RESTART);
    install(stop_signals, previous_stop, &on_stop, SA_RESTART);
    return {};
}

bool disarm_fatal_events() {
    if (!fatal_state::disarm())
        return false;
    restore(fault_signals, previous_fault);
    restore(stop_signals, previous_stop);
    return true;
}

void end_by_fatal_event(const FatalEvent& event) {
    if (const std::optional<int> status = fatal_policy::ending_status(event))
        end_process(*status);
    set_default_and_raise(event.signal);
    _exit(128 + event.signal);
}

void* install_signal_stack() {
    return install_signal_stack(nullptr);
}

void* install_signal_stack(void* reuse) {
    void* memory = reuse != nullptr ? reuse : take_signal_stack();
    if (memory == nullptr)
        return nullptr;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = signal_stack_size();
    stack_t previous{};
    // One set up before (a sanitizer runtime's) is put back: its owner releases it.
    if (sigaltstack(&stack, &previous) != 0 ||
        ((previous.ss_flags & SS_DISABLE) == 0 && sigaltstack(&previous, nullptr) == 0)) {
        release_signal_stack(memory);
        return nullptr;
    }
    return memory;
}

void release_signal_stack(void* stack) {
    if (stack == nullptr)
        return;
    std::lock_guard lock(spare_stacks_mutex);
    *static_cast<void**>(stack) = spare_stacks;
    spare_stacks = stack;
}

SignalStackScope::~SignalStackScope() {
    if (stack_ == nullptr)
        return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    // The stack goes onto the free list only after the thread has stopped using it; if disabling
    // fails, it is not put there.
    if (sigaltstack(&off, nullptr) == 0)
        release_signal_stack(stack_);
}

}  // namespace runner
