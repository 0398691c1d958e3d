#include "abort_ending.hpp"

#include <atomic>
#include <csignal>

namespace runner::windows {
namespace {

std::atomic<bool> distinct{false};

// abort() raises SIGABRT first: ending the process here keeps the C runtime from
// ending it with status 3.
void on_abort(int) {
    end_abort_distinctly_if_asked();
}

}  // namespace

void end_aborts_distinctly() {
    distinct = true;
    std::signal(SIGABRT, &on_abort);
}

void end_abort_distinctly_if_asked() {
    if (distinct)
        TerminateProcess(GetCurrentProcess(), abort_exit_code);
}

}  // namespace runner::windows
