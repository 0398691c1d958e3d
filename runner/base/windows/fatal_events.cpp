#include <runner/base/fatal_events.hpp>

#include <windows.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <runner/base/fatal_event_policy.hpp>
#include <runner/base/fatal_event_state.hpp>
#include <runner/base/process.hpp>

#include "abort_ending.hpp"

// Faults arrive as structured exceptions no frame handles (the unhandled-exception
// filter), abort() as the C runtime's SIGABRT, Ctrl+C, Ctrl+Break and the console's
// closing through the console control handler, and exit() through the link, which
// wraps it (--wrap, see CMakeLists.txt). This C runtime has no quick_exit().

extern "C" {
[[noreturn]] void __real_exit(int status);
}

namespace runner {
namespace {

// How Windows ends a process that Ctrl+C, Ctrl+Break or closing the console stopped.
constexpr DWORD control_exit_code = 0xC000013AUL;

struct Described {
    DWORD code;
    const char* meaning;
};

// The exceptions that end a program: everything else is not a fault of the case.
constexpr std::array<Described, 14> fault_exceptions{{
    {EXCEPTION_ACCESS_VIOLATION, "access violation"},
    {EXCEPTION_STACK_OVERFLOW, "stack overflow"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction"},
    {EXCEPTION_PRIV_INSTRUCTION, "privileged instruction"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "integer division by zero"},
    {EXCEPTION_INT_OVERFLOW, "integer overflow"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "floating-point division by zero"},
    {EXCEPTION_FLT_INVALID_OPERATION, "invalid floating-point operation"},
    {EXCEPTION_FLT_OVERFLOW, "floating-point overflow"},
    {EXCEPTION_FLT_UNDERFLOW, "floating-point underflow"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "misaligned data"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "array bounds exceeded"},
    {EXCEPTION_IN_PAGE_ERROR, "in-page error"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "noncontinuable exception"},
}};

const Described* fault_exception(DWORD code) {
    for (const Described& entry : fault_exceptions)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

int as_signal(DWORD code) {
    return static_cast<int>(code);
}

LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
void* first_chance_handler = nullptr;
void (*previous_abort)(int) = SIG_DFL;

[[noreturn]] void terminate_with(DWORD code) {
    TerminateProcess(GetCurrentProcess(), code);
    _exit(static_cast<int>(code));  // not reached
}

// The thread that raised a held event waits here, and ends the process by it once
// the grace is over: the reports have had their time.
[[noreturn]] void park() {
    Sleep(fatal_state::grace_seconds() * 1000);
    end_by_fatal_event(fatal_state::held_now());
}

DWORD WINAPI deadline(void*) {
    park();
}

// The bounded wait for an event held on the main thread, which completes the reports
// itself and so cannot wait.
void start_deadline() {
    const HANDLE thread = CreateThread(nullptr, 64 << 10, &deadline, nullptr,
                                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread != nullptr)
        CloseHandle(thread);
}

// Carries out a decision; end_now() ends the process at once as the system would.
// Returns when the thread is to go on or the event is not the run's.
template <typename EndNow>
void carry_out(fatal_policy::Decision decision, EndNow end_now) {
    // The bounded wait is kept by the thread that waits for the end, or started for the
    // main thread as it completes the reports.
    switch (decision.action) {
        case fatal_policy::Action::pass_on:
        case fatal_policy::Action::go_on:
            return;
        case fatal_policy::Action::end_now:
            end_now();
            return;
        case fatal_policy::Action::wait_for_end:
            park();
        case fatal_policy::Action::complete_here:
            start_deadline();
            fatal_policy::complete_here();
    }
}

LONG WINAPI on_exception(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (fault_exception(code) == nullptr)
        return previous_filter != nullptr ? previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
    carry_out(fatal_policy::fault(fatal_policy::this_thread(), as_signal(code)),
              [code] { terminate_with(code); });
    return EXCEPTION_CONTINUE_SEARCH;
}

// A stack overflow is taken before the search for a handler, which needs more of the
// exhausted stack than is left; no frame could recover from it anyway.
LONG WINAPI on_first_chance(EXCEPTION_POINTERS* info) {
    constexpr DWORD code = EXCEPTION_STACK_OVERFLOW;
    if (info->ExceptionRecord->ExceptionCode != code)
        return EXCEPTION_CONTINUE_SEARCH;
    carry_out(fatal_policy::early_fault(fatal_policy::this_thread(), as_signal(code)),
              [] { terminate_with(code); });
    return EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int) {
    carry_out(fatal_policy::fault(fatal_policy::this_thread(), SIGABRT), [] {
        windows::end_abort_distinctly_if_asked();
        std::signal(SIGABRT, SIG_DFL);
        std::raise(SIGABRT);
    });
}

BOOL WINAPI on_console_event(DWORD type) {
    int sig = SIGTERM;
    if (type == CTRL_C_EVENT)
        sig = SIGINT;
    else if (type == CTRL_BREAK_EVENT)
        sig = SIGBREAK;
    // The system starts a thread for the event, and ends the process once the handler
    // of a closing console returns.
    carry_out(fatal_policy::interrupt(fatal_policy::Taker::event_thread, sig),
              [] { terminate_with(control_exit_code); });
    return TRUE;
}

}  // namespace

std::string signal_description(int sig) {
    switch (sig) {
        case SIGABRT:
            return "SIGABRT (abort)";
        case SIGINT:
            return "Ctrl+C (interrupt)";
        case SIGBREAK:
            return "Ctrl+Break (interrupt)";
        case SIGTERM:
            return "the console's closing (termination request)";
        default:
            break;
    }
    const auto code = static_cast<DWORD>(sig);
    char text[32];
    std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
    if (const Described* entry = fault_exception(code))
        return std::string(text) + " (" + entry->meaning + ")";
    return text;
}

IoStatus arm_fatal_events(InlineEnding complete, std::chrono::seconds grace) {
    fatal_state::arm(complete, grace);
    previous_filter = SetUnhandledExceptionFilter(&on_exception);
    first_chance_handler = AddVectoredExceptionHandler(1, &on_first_chance);
    previous_abort = std::signal(SIGABRT, &on_abort);
    if (SetConsoleCtrlHandler(&on_console_event, TRUE) == 0) {
        const IoError error = IoError::last_os_error();
        (void)disarm_fatal_events();
        return error;
    }
    return {};
}

bool disarm_fatal_events() {
    if (!fatal_state::disarm())
        return false;
    SetUnhandledExceptionFilter(previous_filter);
    if (first_chance_handler != nullptr)
        RemoveVectoredExceptionHandler(first_chance_handler);
    first_chance_handler = nullptr;
    std::signal(SIGABRT, previous_abort == SIG_ERR ? SIG_DFL : previous_abort);
    SetConsoleCtrlHandler(&on_console_event, FALSE);
    return true;
}

void end_by_fatal_event(const FatalEvent& event) {
    if (const std::optional<int> status = fatal_policy::ending_status(event))
        end_process(*status);
    // The system's default action for the event.
    if (event.kind == FatalEvent::Kind::interrupt)
        terminate_with(control_exit_code);
    if (event.signal == SIGABRT) {
        // As abort() ends a program here.
        std::fflush(nullptr);
        windows::end_abort_distinctly_if_asked();
        _exit(3);
    }
    terminate_with(static_cast<DWORD>(event.signal));
}

void* install_signal_stack() {
    // A stack overflow is reported on the thread's own stack: the system keeps this
    // much of it back for the exception filter.
    ULONG guarantee = 64 << 10;
    (void)SetThreadStackGuarantee(&guarantee);
    return nullptr;
}

void* install_signal_stack(void* /*reuse*/) {
    return install_signal_stack();
}

void release_signal_stack(void*) {
    // The guarantee belongs to the thread's stack: nothing to give back.
}

SignalStackScope::~SignalStackScope() = default;

}  // namespace runner

extern "C" {
// Referenced at link time so that this file is part of every program.
extern const int runner_exit_wrap_anchor;
const int runner_exit_wrap_anchor = 1;

[[noreturn]] void __wrap_exit(int status) {
    runner::carry_out(runner::fatal_policy::exit_call(runner::fatal_policy::this_thread(),
                                                      runner::FatalEvent::Kind::exit_call, status),
                      [] {});
    __real_exit(status);
}
}
