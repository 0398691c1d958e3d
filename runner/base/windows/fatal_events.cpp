#include <runner/base/fatal_events.hpp>

#include <windows.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <runner/base/fatal_event_state.hpp>
#include <runner/base/process.hpp>
#include <runner/base/threads.hpp>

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

[[noreturn]] void on_fault(DWORD code) {
    // A fault the run cannot report from another thread ends the process at once.
    if (is_main_thread() || !fatal_state::hold(FatalEvent::Kind::fault, as_signal(code),
                                               std::nullopt, thread_case_tag()))
        terminate_with(code);
    park();
}

LONG WINAPI on_exception(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (fault_exception(code) == nullptr)
        return previous_filter != nullptr ? previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
    on_fault(code);
}

// A stack overflow is taken before the search for a handler, which needs more of the
// exhausted stack than is left; no frame could recover from it anyway.
LONG WINAPI on_first_chance(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW || !fatal_state::armed())
        return EXCEPTION_CONTINUE_SEARCH;
    on_fault(EXCEPTION_STACK_OVERFLOW);
}

void on_abort(int) {
    if (is_main_thread() ||
        !fatal_state::hold(FatalEvent::Kind::fault, SIGABRT, std::nullopt, thread_case_tag())) {
        std::signal(SIGABRT, SIG_DFL);
        std::raise(SIGABRT);
        return;
    }
    park();
}

BOOL WINAPI on_console_event(DWORD type) {
    int sig = SIGTERM;
    if (type == CTRL_C_EVENT)
        sig = SIGINT;
    else if (type == CTRL_BREAK_EVENT)
        sig = SIGBREAK;
    // Whichever thread takes the event (the system starts one for it), no case raised it.
    if (!fatal_state::hold(FatalEvent::Kind::interrupt, sig, std::nullopt, 0))
        terminate_with(control_exit_code);
    // The handler's thread keeps the bounded wait; it must not return either, as the
    // system ends the process once the handler of a closing console returns.
    park();
}

[[noreturn]] void exit_called(int status) {
    constexpr auto kind = FatalEvent::Kind::exit_call;
    if (!fatal_state::hold(kind, 0, status, thread_case_tag())) {
        // Another event ends the run; this thread must not tear the process down
        // beneath its reports.
        if (fatal_state::ending() && !is_main_thread())
            park();
        __real_exit(status);
    }
    if (is_main_thread()) {
        start_deadline();
        const FatalEvent event = fatal_state::held_now();
        if (const InlineEnding complete = fatal_state::inline_ending(); complete != nullptr)
            complete(event);
        end_by_fatal_event(event);
    }
    park();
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
    switch (event.kind) {
        case FatalEvent::Kind::exit_call:
        case FatalEvent::Kind::quick_exit_call:
            end_process(101);
        case FatalEvent::Kind::interrupt:
            terminate_with(control_exit_code);
        case FatalEvent::Kind::fault:
            break;
    }
    if (event.signal == SIGABRT) {
        // As abort() ends a program here.
        std::fflush(nullptr);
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
    if (!runner::fatal_state::armed() && !runner::fatal_state::ending())
        __real_exit(status);
    runner::exit_called(status);
}
}
