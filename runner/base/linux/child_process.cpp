#include <runner/base/child_process.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include <runner/base/child_platform.hpp>
#include <runner/base/fatal_events.hpp>

extern char** environ;  // NOLINT: the process environment, as POSIX provides it

namespace runner {
namespace {

// The descriptor under which a child finds its end of the channel. Every pipe end
// this file opens is lifted above it, so that no dup2 into the child overwrites an
// end that a later one still needs.
constexpr int child_channel_fd = 3;

// The signals the runner catches or ignores: a child gets their default actions back,
// as a program started from a shell has them.
constexpr std::array defaulted_signals{SIGSEGV, SIGBUS,  SIGILL, SIGFPE,  SIGABRT,
                                       SIGINT,  SIGTERM, SIGHUP, SIGALRM, SIGPIPE};

void close_if_open(int& fd) {
    if (fd >= 0)
        (void)::close(fd);
    fd = -1;
}

// A pipe whose ends are both close-on-exec and above the child's fixed descriptors:
// several threads start children at once, and an end that any sibling inherited would
// keep the pipe open for as long as that sibling lives.
IoStatus open_pipe(int& read_end, int& write_end) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return IoError::last_os_error();
    for (int& end : ends) {
        if (end > child_channel_fd)
            continue;
        const int lifted = ::fcntl(end, F_DUPFD_CLOEXEC, child_channel_fd + 1);
        const int error = errno;
        (void)::close(end);
        end = lifted;
        if (lifted < 0) {
            close_if_open(ends[0]);
            close_if_open(ends[1]);
            return IoError::from_os(error);
        }
    }
    read_end = ends[0];
    write_end = ends[1];
    return {};
}

// This process's environment with the given variables set, as "NAME=value" entries.
std::vector<std::string> child_environment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        bool overridden = false;
        for (const auto& [override_name, value] : overrides)
            overridden = overridden || override_name == name;
        if (!overridden)
            entries.emplace_back(text);
    }
    for (const auto& [name, value] : overrides)
        entries.push_back(name + "=" + value);
    return entries;
}

// posix_spawn's objects, destroyed however the start ends.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool actions_ready = false;
    bool attributes_ready = false;
    SpawnSetup() = default;
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        if (actions_ready)
            (void)posix_spawn_file_actions_destroy(&actions);
        if (attributes_ready)
            (void)posix_spawnattr_destroy(&attributes);
    }
};

// The posix_spawn functions return their error instead of setting errno.
IoStatus spawn_status(int rc) {
    if (rc != 0)
        return IoError::from_os(rc);
    return {};
}

IoStatus prepare_attributes(SpawnSetup& setup) {
    RUNNER_TRY(spawn_status(posix_spawnattr_init(&setup.attributes)));
    setup.attributes_ready = true;
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaulted;
    sigemptyset(&defaulted);
    for (const int sig : defaulted_signals)
        sigaddset(&defaulted, sig);
    RUNNER_TRY(spawn_status(posix_spawnattr_setflags(
        &setup.attributes,
        POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)));
    RUNNER_TRY(spawn_status(posix_spawnattr_setpgroup(&setup.attributes, 0)));
    RUNNER_TRY(spawn_status(posix_spawnattr_setsigmask(&setup.attributes, &empty)));
    return spawn_status(posix_spawnattr_setsigdefault(&setup.attributes, &defaulted));
}

IoStatus prepare_file_actions(SpawnSetup& setup, int output_write, int channel_write) {
    RUNNER_TRY(spawn_status(posix_spawn_file_actions_init(&setup.actions)));
    setup.actions_ready = true;
    if (output_write >= 0) {
        RUNNER_TRY(spawn_status(posix_spawn_file_actions_adddup2(&setup.actions, output_write, 1)));
        RUNNER_TRY(spawn_status(posix_spawn_file_actions_adddup2(&setup.actions, output_write, 2)));
    }
    return spawn_status(
        posix_spawn_file_actions_adddup2(&setup.actions, channel_write, child_channel_fd));
}

}  // namespace

struct ChildHandles {
    pid_t pid = -1;
    int output = -1;
    int channel = -1;
    // Set, under the mutex, once the child may be reaped: from then on its pid (and its
    // group's id) may belong to another process.
    std::mutex reap_mutex;
    bool reaped = false;

    // The mutex makes the handles neither copyable nor movable: each child has one.
    ~ChildHandles() {
        close_if_open(output);
        close_if_open(channel);
    }
};

IoResult<ChildProcess> ChildProcess::start(const ChildStart& start) {
    Handles handles(new ChildHandles);
    int output_write = -1;
    int channel_write = -1;
    struct WriteEnds {
        int& output;
        int& channel;
        ~WriteEnds() {
            close_if_open(output);
            close_if_open(channel);
        }
    } write_ends{output_write, channel_write};

    if (start.capture_output)
        RUNNER_TRY(open_pipe(handles->output, output_write));
    RUNNER_TRY(open_pipe(handles->channel, channel_write));

    SpawnSetup setup;
    RUNNER_TRY(prepare_attributes(setup));
    RUNNER_TRY(prepare_file_actions(setup, output_write, channel_write));

    auto overrides = start.environment;
    if (!start.channel_variable.empty())
        overrides.emplace_back(start.channel_variable, std::to_string(child_channel_fd));
    std::vector<std::string> entries = child_environment(overrides);
    std::vector<char*> envp;
    envp.reserve(entries.size() + 1);
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program_name = program_invocation_name;
    std::array<char*, 2> argv{program_name.data(), nullptr};

    RUNNER_TRY(spawn_status(posix_spawn(&handles->pid, "/proc/self/exe", &setup.actions,
                                        &setup.attributes, argv.data(), envp.data())));
    return ChildProcess(std::move(handles));
}

namespace child_platform {

IoResult<std::size_t> read(ChildHandles& child, Pipe pipe, std::span<char> into) {
    const int fd = pipe == Pipe::output ? child.output : child.channel;
    if (fd < 0)
        return std::size_t{0};
    for (;;) {
        const ssize_t got = ::read(fd, into.data(), into.size());
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return IoError::last_os_error();
    }
}

IoResult<ChildEnding> wait(ChildHandles& child) {
    // Wait without reaping first, so that kill() can still reach the group until the
    // pid is given back.
    siginfo_t info{};
    int rc = -1;
    do {
        rc = ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOWAIT);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return IoError::last_os_error();
    {
        const std::lock_guard lock(child.reap_mutex);
        child.reaped = true;
    }
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = ::waitpid(child.pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped < 0)
        return IoError::last_os_error();
    const auto kind =
        info.si_code == CLD_EXITED ? ChildEnding::Kind::exited : ChildEnding::Kind::signaled;
    return ChildEnding{kind, static_cast<std::uint32_t>(info.si_status)};
}

}  // namespace child_platform

void ChildProcess::kill() noexcept {
    if (!handles_)
        return;
    ChildHandles& child = *handles_;
    const std::lock_guard lock(child.reap_mutex);
    if (!child.reaped)
        (void)::kill(-child.pid, SIGKILL);
}

std::string describe_child_ending(const ChildEnding& ending) {
    switch (ending.kind) {
        case ChildEnding::Kind::signaled:
            return "crashed with " + signal_description(static_cast<int>(ending.code));
        case ChildEnding::Kind::exception:
            return "crashed with exception code " + std::to_string(ending.code);
        case ChildEnding::Kind::exited:
            break;
    }
    return "exited with status " + std::to_string(ending.code);
}

void prepare_child_process() {
    // The child starts with every signal's default action, but what ran before its case
    // (the program's start, a sanitizer's runtime) may have put a handler in place that
    // turns a crash into an exit. The run tells a crash by the signal that ends the
    // child, so a crash must end it by that signal.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (const int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS})
        (void)::sigaction(sig, &default_action, nullptr);  // valid signals: cannot fail
}

IoResult<int> open_parent_channel(std::string_view variable) {
    const IoResult<std::uint64_t> number = child_platform::channel_number(variable);
    if (!number)
        return number.error();
    const int fd = number.value() <= INT_MAX ? static_cast<int>(number.value()) : -1;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return IoError::last_os_error();
    if ((flags & O_ACCMODE) == O_RDONLY)
        return IoError::with_message(ErrorKind::InvalidInput,
                                     std::string(variable) + " names no channel open for writing");
    // Programs the case starts must not hold the channel open after the child ends,
    // nor take themselves for a child of this parent, should they be this program.
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return IoError::last_os_error();
    if (::unsetenv(std::string(variable).c_str()) != 0)  // NOLINT(concurrency-mt-unsafe)
        return IoError::last_os_error();
    return fd;
}

IoStatus release_standard_output() {
    int null_fd = -1;
    do {
        null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    } while (null_fd < 0 && errno == EINTR);
    if (null_fd < 0)
        return IoError::last_os_error();
    IoStatus status;
    for (const int fd : {1, 2}) {
        int rc = -1;
        do {
            rc = ::dup2(null_fd, fd);
        } while (rc < 0 && errno == EINTR);
        if (rc < 0 && status.ok())
            status = IoError::last_os_error();
    }
    (void)::close(null_fd);
    return status;
}

void ChildProcess::HandlesDeleter::operator()(ChildHandles* handles) const noexcept {
    delete handles;
}

}  // namespace runner
