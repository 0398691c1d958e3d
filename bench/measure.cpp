// Runs one program with its output sent to /dev/null and prints its wall time in
// nanoseconds, its peak resident memory in KiB, its exit status, and 1 when it ran
// at raised priority (0 otherwise).
//
// The comparison starts every run through this small process rather than from
// Python: a child's peak memory counts its parent's memory at the moment it was
// started, so the parent must stay small.
//
// On a shared machine the run gets a session of its own and, when allowed, the
// highest priority: where the scheduler groups processes by session, a process's
// own nice value weighs only against its session, so the session's is raised too.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

long long now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// In the child: true when both the session's and the process's priority were raised.
bool raise_priority() {
    if (setsid() < 0)
        return false;
    const int session = open("/proc/self/autogroup", O_WRONLY | O_CLOEXEC);
    const bool grouped = session >= 0 && write(session, "-20", 3) == 3;
    if (session >= 0)
        close(session);
    return grouped && setpriority(PRIO_PROCESS, 0, -20) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: bench_measure PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        std::perror("bench_measure");
        return 2;
    }
    const long long start = now_ns();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("bench_measure");
        return 2;
    }
    if (pid == 0) {
        // One byte for the priority; a second one only when the program cannot start,
        // since a successful exec closes the pipe.
        const char raised = raise_priority() ? '1' : '0';
        (void)!write(report[1], &raised, 1);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0 && dup2(devnull, STDOUT_FILENO) >= 0 && dup2(devnull, STDERR_FILENO) >= 0)
            execv(argv[1], argv + 1);
        (void)!write(report[1], "x", 1);
        _exit(127);
    }
    close(report[1]);
    // The priority byte, then the end of the pipe when the program started.
    char raised = '0';
    char failed = 0;
    const bool started = read(report[0], &raised, 1) == 1 && read(report[0], &failed, 1) == 0;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("bench_measure");
        return 2;
    }
    const long long wall = now_ns() - start;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!started) {
        std::fprintf(stderr, "bench_measure: cannot start %s\n", argv[1]);
        return 2;
    }
    std::printf("%lld %ld %d %c\n", wall, usage.ru_maxrss, code, raised);
    return 0;
}
