#include <runner/base/process.hpp>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace runner {
namespace {

// The process arguments, as the C runtime hands them to initialisers.
int saved_argc = 0;
char** saved_argv = nullptr;

__attribute__((constructor)) void save_arguments(int argc, char** argv, char** /*envp*/) {
    saved_argc = argc;
    saved_argv = argv;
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
    return static_cast<std::uint64_t>(getpid());
}

void end_process(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace runner
