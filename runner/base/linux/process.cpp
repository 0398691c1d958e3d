#include <runner/base/process.hpp>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace runner {
namespace {

// The process arguments, as the C runtime hands them to initialisers.
int saved_argc = 0;
char** saved_argv = nullptr;

__attribute__((constructor)) void save_arguments(int argc, char** argv, char** /*envp*/) {
    saved_argc = argc;
    saved_argv = argv;
}

// The identifier of this process, kept so that asking for it once per case costs no
// system call; a child made by fork() takes its own before it goes on. Without that
// hook each call asks the system.
std::atomic<pid_t> own_id{0};
std::atomic<bool> kept_current{false};

void take_own_id() {
    own_id.store(getpid());
}

}  // namespace

std::vector<std::string> process_arguments() {
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(saved_argc));
    for (int i = 0; i < saved_argc; ++i)
        args.emplace_back(saved_argv[i]);
    return args;
}

void ignore_broken_pipe_signal() {
    std::signal(SIGPIPE, SIG_IGN);
}

std::uint64_t current_process_id() {
    static std::once_flag once;
    std::call_once(once, [] {
        take_own_id();
        kept_current.store(pthread_atfork(nullptr, nullptr, &take_own_id) == 0);
    });
    return static_cast<std::uint64_t>(kept_current.load() ? own_id.load() : getpid());
}

void end_process(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace runner
