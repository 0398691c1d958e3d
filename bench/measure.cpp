// Runs one program with its output sent to /dev/null and prints its wall time in
// nanoseconds, its peak resident memory in KiB and its exit status.
//
// The comparison starts every run through this small process rather than from
// Python: a child's peak memory counts its parent's memory at the moment it was
// started, so the parent must stay small.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

extern char** environ;

namespace {

long long now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: bench_measure PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    if (devnull < 0 || posix_spawn_file_actions_init(&actions) != 0 ||
        posix_spawn_file_actions_adddup2(&actions, devnull, STDOUT_FILENO) != 0 ||
        posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO) != 0) {
        std::perror("bench_measure");
        return 2;
    }
    const long long start = now_ns();
    pid_t pid = 0;
    if (const int rc = posix_spawn(&pid, argv[1], &actions, nullptr, argv + 1, environ); rc != 0) {
        std::fprintf(stderr, "bench_measure: cannot start %s (error %d)\n", argv[1], rc);
        return 2;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("bench_measure");
        return 2;
    }
    const long long wall = now_ns() - start;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%lld %ld %d\n", wall, usage.ru_maxrss, code);
    return 0;
}
