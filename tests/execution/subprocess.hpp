// Runs a program with extra environment settings and collects what it wrote.
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The process environment, which the child inherits apart from the names that settings override.
extern char** environ;

namespace runner::testing {

// Holds everything the child wrote to standard output and standard error, plus its wait status.
struct ProcessResult {
    std::string out;
    std::string err;
    int status = 0;  // as waitpid reports it

    // True only for a normal exit with this code; a child killed by a signal never matches.
    bool exited_with(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool killed_by(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
};

// The child gets this process's environment with `settings` applied: "NAME=value"
// sets a variable, a bare "NAME" removes it.
inline ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::string>& settings = {}) {
    // Assignments go first; bare names add nothing here and only remove the inherited entry.
    std::vector<std::string> env_text;
    for (const auto& setting : settings) {
        if (setting.find('=') != std::string::npos)
            env_text.push_back(setting);
    }
    // An inherited entry is dropped when it starts with a setting's name followed directly by '='.
    // For a setting "PATH", the entry "PATH=/bin" is dropped, but "PATHEXT=x" is kept because the
    // byte after "PATH" is 'E'.
    const auto overridden = [&](std::string_view entry) {
        for (const auto& setting : settings) {
            const std::string_view name = std::string_view(setting).substr(0, setting.find('='));
            if (entry.starts_with(name) && entry.substr(name.size()).starts_with('='))
                return true;
        }
        return false;
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!overridden(*entry))
            env_text.emplace_back(*entry);
    }
    // These pointers point into the strings of env_text, so env_text must not change until the
    // spawn is done; the vector must also end with a null pointer.
    std::vector<char*> env;
    for (auto& entry : env_text)
        env.push_back(entry.data());
    env.push_back(nullptr);
    // argv[0] is the program path itself, followed by the given arguments.
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argv_text)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out_pipe[2];
    int err_pipe[2];
    ProcessResult result;
    // If a pipe cannot be made, the result carries only an error text and a status of 0.
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        result.err = "pipe failed";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output and standard error become the write ends of the two pipes.
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    // The child closes all four pipe ends after the dup2 steps, so it holds only descriptors 1 and
    // 2.
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must be a path. It returns an error number and
    // does not set errno, which is why strerror takes its return value.
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends; otherwise read would never see end of file after the child
    // exits, and the loop would not end.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (spawned != 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        result.err = std::string("spawn failed: ") + std::strerror(spawned);
        return result;
    }

    // Both pipes are drained together, so a child that fills one pipe while the other is read
    // cannot block.
    std::array<pollfd, 2> fds{{{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    int open_count = 2;
    char buffer[65536];
    while (open_count > 0) {
        // A timeout of -1 waits with no limit; a failed poll, such as one cut short by a signal,
        // is simply retried.
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // A closed pipe is marked with fd -1, which poll ignores, and is skipped here as well.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    // The wait comes only after both pipes are closed, so the child is never left blocked writing
    // to a full pipe.
    waitpid(pid, &result.status, 0);
    return result;
}

}  // namespace runner::testing
