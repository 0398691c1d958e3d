// A runner client whose seventh case misbehaves while others run beside it, for the
// black-box tests of faults inside cases. FAULT_SUITE_FAULT chooses what the seventh
// case does (see misbehave()); the eighth sleeps FAULT_SUITE_BESIDE_MS milliseconds
// (3000 unless set), so that it is still running when the seventh misbehaves.
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <runner/base/capture.hpp>
#include <runner/core/case_registry.hpp>
#include <runner/execution/panic.hpp>

RUNNER_SETTINGS_PREFIX("FAULT_TEST_");

namespace {

std::string setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Deep enough to pass any stack; the volatile keeps the frames, and the limit, never
// reached, keeps the compiler from calling it endless.
int recurse(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (depth == std::numeric_limits<int>::max())
        return 0;
    return recurse(depth + 1) + frame[0];
}

// The faults themselves, out of reach of the undefined-behaviour checker, which
// would otherwise end the process its own way before the fault happens.
__attribute__((no_sanitize_undefined)) void write_through_null() {
    *static_cast<volatile int*>(nullptr) = 1;
}

__attribute__((no_sanitize_undefined)) int divide_by_zero() {
    volatile int dividend = 7;
    volatile int zero = 0;
    return dividend / zero;
}

[[noreturn]] void hang() {
    while (true)
        sleep_ms(1000);
}

#if !defined(_WIN32)
// Forks: the child does `in_child` and goes on in the case, unless that ended it; the
// parent prints how the child ended.
void fork_and_wait(void (*in_child)()) {
    const pid_t child = fork();
    if (child == 0) {
        in_child();
        return;
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        runner::panic("the fork or the wait failed");
    if (WIFEXITED(status))
        std::printf("forked child exited with %d\n", WEXITSTATUS(status));
    else
        std::printf("forked child ended by signal %d\n", WTERMSIG(status));
}

// A child that leaves the case's code by each way there is.
void fork_faults(std::string_view fault) {
    if (fault == "fork_return")
        fork_and_wait([] {});
    else if (fault == "fork_fail")
        fork_and_wait([] { runner::panic("the forked child fails"); });
    else if (fault == "fork_exit")
        fork_and_wait([] { std::exit(7); });
    else if (fault == "fork_segv")
        fork_and_wait(write_through_null);
    else if (fault == "fork_thread")
        // The child's only thread returns: its process ends as by exit(0).
        std::thread([] { fork_and_wait([] {}); }).join();
}
#endif

void misbehave(std::string_view fault) {
#if !defined(_WIN32)
    if (fault.starts_with("fork_"))
        return fork_faults(fault);
#endif
    if (fault == "segv")
        write_through_null();
    else if (fault == "stack")
        std::printf("%d\n", recurse(0));
    else if (fault == "abort")
        std::abort();
    else if (fault == "terminate")
        std::terminate();
    else if (fault == "fpe")
        std::printf("%d\n", divide_by_zero());
    else if (fault == "ill")
        __builtin_trap();
    else if (fault == "bus")
#if defined(_WIN32)
        // What a mapped file's page that cannot be read raises: the nearest to SIGBUS.
        RaiseException(EXCEPTION_IN_PAGE_ERROR, EXCEPTION_NONCONTINUABLE, 0, nullptr);
#else
        std::raise(SIGBUS);
#endif
    else if (fault == "exit0")
        std::exit(0);
    else if (fault == "exit3")
        std::exit(3);
    else if (fault == "_exit0")
        std::_Exit(0);  // as _exit(): no handler, no flush
#if !defined(_WIN32)    // this Windows C runtime has no quick_exit()
    else if (fault == "quick_exit")
        std::quick_exit(4);
#endif
    else if (fault == "thread_exit")
        std::thread([] { std::exit(5); }).join();
    else if (fault == "thread_segv")
        std::thread(write_through_null).join();
    else if (fault == "hang")
        hang();
    else if (fault == "fd_write") {
        constexpr std::string_view text = "direct bytes\n";
        if (::write(1, text.data(), text.size()) < 0)
            runner::panic("the direct write failed");
    } else if (fault == "late_print")
        std::thread([] {
            sleep_ms(200);
            std::printf("printed late\n");
        }).detach();
    else if (fault == "locked_streams") {
        // Crashes holding the lock that every uncaptured write takes.
        runner::std_streams_lock().lock();
        write_through_null();
    }
}

}  // namespace

RUNNER_TEST(case_1_passes) {
    std::printf("first output\n");
}

RUNNER_TEST(case_2_fails) {
    std::printf("second output\n");
    runner::panic("the second case fails");
}

RUNNER_TEST(case_3_passes) {}

RUNNER_TEST(case_4_passes) {}

RUNNER_TEST(case_5_passes) {}

RUNNER_TEST(case_6_passes) {}

RUNNER_TEST(case_7_misbehaves) {
    std::printf("before the fault\n");
    std::fflush(stdout);
    // The cases before this one are delivered by now.
    sleep_ms(300);
    misbehave(setting("FAULT_SUITE_FAULT", "none"));
}

RUNNER_TEST(case_8_beside) {
    std::printf("beside output\n");
    sleep_ms(std::stoi(setting("FAULT_SUITE_BESIDE_MS", "3000")));
}
