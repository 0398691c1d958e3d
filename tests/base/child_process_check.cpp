// Checks of child processes, run as a program of its own: it starts itself as its
// children, which act as CHILD_CHECK_ROLE says. It needs no test framework, so that
// the Windows build runs it under its emulator too.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <runner/base/child_process.hpp>
#include <runner/base/environment.hpp>
#include <runner/base/fd_write.hpp>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using runner::ChildEnding;
using runner::ChildProcess;
using runner::ChildStart;

namespace {

// Set in each child's environment by start_for; main reads it first, and when it is present the
// process acts out that role instead of running the checks.
constexpr const char* role_variable = "CHILD_CHECK_ROLE";
// Given to ChildStart as the channel's variable and read back by open_parent_channel in the child;
// the environment role shows the child sees this variable before opening the channel and not
// after.
constexpr const char* channel_variable = "CHILD_CHECK_CHANNEL";
// 6 << 20 is 6,291,456 bytes, which the large role writes as 96 chunks of 65,536 bytes before it
// sends "done" on the channel.
constexpr std::size_t large_output_size = std::size_t{6} << 20;

#ifdef _WIN32
// On Windows the crashing roles are expected to end as exceptions with these codes; check_endings
// compares whole endings, kind and code together.
constexpr ChildEnding segv_ending{ChildEnding::Kind::exception, 0xC0000005U};
constexpr ChildEnding abort_ending{ChildEnding::Kind::exception, 0x40000015U};
#else
// Elsewhere the same roles must end by the signal itself, not by an exit status.
constexpr ChildEnding segv_ending{ChildEnding::Kind::signaled, SIGSEGV};
constexpr ChildEnding abort_ending{ChildEnding::Kind::signaled, SIGABRT};
#endif

// "o12;": appended, since a prefix inserted before a temporary string trips a false
// overlap warning of this compiler.
std::string numbered(char letter, int i) {
    // The ';' separates entries, so "o1;" followed by "e1;" cannot be read as a longer number when
    // the interleave output is compared.
    return std::string(1, letter).append(std::to_string(i)).append(";");
}

// ---- the children ----------------------------------------------------------------

void sleep_forever() {
    // Sleeping roles stay alive only until they are killed; the loop keeps them going past any
    // return of sleep_for.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// Any failed write ends the child with 120, which the parent sees as a wrong exit status rather
// than as short output.
void write_or_die(int fd, std::string_view bytes) {
    if (!runner::write_all(fd, bytes))
        std::_Exit(120);
}

void write_channel(std::string_view bytes) {
    // The descriptor's number comes from the environment variable; if it is missing or cannot be
    // opened, the child ends with 121.
    const runner::IoResult<int> channel = runner::open_parent_channel(channel_variable);
    if (!channel)
        std::_Exit(121);
    write_or_die(channel.value(), bytes);
}

// Starts this program as a grandchild that prints "g" and sleeps, in this child's group
// or job and with its standard handles, the way a case might start a helper.
void start_sleeping_grandchild() {
#ifdef _WIN32
    // The role is set in this child's own environment, which the grandchild inherits because no
    // environment block is passed to CreateProcessW.
    SetEnvironmentVariableW(L"CHILD_CHECK_ROLE", L"print-and-sleep");
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring command = L"grandchild";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // TRUE inherits handles, so the grandchild keeps this child's standard handles and with them
    // the output pipe that check_kill watches.
    if (!CreateProcessW(path, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &info))
        std::_Exit(122);
    // Both handles are closed at once; this child never waits for the grandchild.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
#else
    // Overwrites this child's role so that the grandchild, given environ, acts as print-and-sleep.
    setenv(role_variable, "print-and-sleep", 1);
    char name[] = "grandchild";
    char* argv[] = {name, nullptr};
    pid_t pid = 0;
    // /proc/self/exe names this program's own file on Linux; with no file actions the grandchild
    // inherits descriptors 0 to 2, including the parent's output pipe.
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0)
        std::_Exit(122);
#endif
}

// Each role ends the process with _Exit, so atexit handlers and static destructors never run; an
// unknown role ends with 127.
[[noreturn]] void act_as_child(const std::string& role) {
    if (role == "interleave") {
        // Fifty pairs go alternately to descriptors 1 and 2, and the parent expects them in
        // exactly this order in its one output string, so both must feed the same pipe.
        for (int i = 0; i < 50; ++i) {
            write_or_die(1, numbered('o', i));
            write_or_die(2, numbered('e', i));
        }
        std::_Exit(0);
    }
    if (role == "channel") {
        // Output written on both sides of the channel write shows that the channel's bytes stay
        // out of the output and that output keeps flowing after it.
        write_or_die(1, "before;");
        write_channel("the result\n");
        write_or_die(1, "after;");
        std::_Exit(0);
    }
    if (role == "large") {
        // A 65,536-byte chunk; the loop below runs 96 times.
        const std::string chunk(1 << 16, 'x');
        for (std::size_t done = 0; done < large_output_size; done += chunk.size())
            write_or_die(1, chunk);
        // Sent only after the last chunk, so the parent sees it only when the whole output has
        // been written.
        write_channel("done");
        std::_Exit(0);
    }
    if (role == "exit") {
        // The status comes from check_endings; with no CHILD_CHECK_STATUS the child exits 0.
        std::_Exit(std::stoi(runner::raw_environment("CHILD_CHECK_STATUS").value_or("0")));
    }
    if (role == "segv") {
        // Called in the crashing roles only, before the line that reaches the parent.
        runner::prepare_child_process();
        write_or_die(1, "about to crash;");
        // Not null, which an undefined-behaviour check would catch first: an unmapped page.
        volatile std::uintptr_t nowhere = 64;
        *reinterpret_cast<volatile int*>(nowhere) = 1;
        // Reached only if the store did not fault; the child would then exit 0 and fail its ending
        // check.
        std::_Exit(0);
    }
    if (role == "abort") {
        runner::prepare_child_process();
        write_or_die(1, "about to abort;");
        std::abort();
    }
    if (role == "print-and-sleep") {
        // The "g" is what first_byte waits for, so a kill is sent only to a child that is already
        // running.
        write_or_die(1, "g");
        sleep_forever();
    }
    if (role == "grandparent") {
        // The grandchild inherits this child's output; both then sleep until they are killed.
        start_sleeping_grandchild();
        sleep_forever();
    }
    if (role == "environment") {
        // Writes "added;overridden;channel" from the child's view, before the channel is opened,
        // so the third field shows the variable is still present.
        write_or_die(1, runner::raw_environment("CHILD_CHECK_ADDED").value_or("(unset)") + ";" +
                            runner::raw_environment("CHILD_CHECK_OVERRIDDEN").value_or("(unset)") +
                            std::string(";").append(
                                runner::raw_environment(channel_variable).value_or("(unset)")));
        // Opening the channel happens here, between the two reports.
        write_channel("x");
        // Once opened, the channel's variable is gone.
        write_or_die(1, std::string(";").append(
                            runner::raw_environment(channel_variable).value_or("(unset)")));
        std::_Exit(0);
    }
    if (role == "uncaptured-parent") {
        // This child runs a channel child of its own with capture off, so that child's
        // "before;after;" goes straight to this process's output, which is the pipe the top parent
        // reads.
        ChildStart start;
        start.capture_output = false;
        start.environment = {{role_variable, "channel"}};
        start.channel_variable = channel_variable;
        runner::IoResult<ChildProcess> child = ChildProcess::start(start);
        if (!child)
            std::_Exit(123);
        char buffer[64];
        // With capture off, reading output must report its end at once; any bytes or error end
        // this child with 124.
        const runner::IoResult<std::size_t> got = child.value().read_output(buffer);
        if (!got || got.value() != 0)
            std::_Exit(124);
        // The grandchild's channel bytes are read and thrown away until the channel ends or fails.
        for (;;) {
            const runner::IoResult<std::size_t> read = child.value().read_channel(buffer);
            if (!read || read.value() == 0)
                break;
        }
        const runner::IoResult<ChildEnding> ending = child.value().wait();
        // Only the default ending, a clean exit with status 0, counts as success.
        std::_Exit(ending && ending.value() == ChildEnding{} ? 0 : 125);
    }
    if (role == "release") {
        // After release, writes to descriptors 1 and 2 must not reach the parent's output; the
        // channel still carries the result.
        if (!runner::release_standard_output())
            std::_Exit(126);
        write_or_die(1, "lost;");
        write_or_die(2, "lost;");
        write_channel("released");
        std::_Exit(0);
    }
    // No role matched.
    std::_Exit(127);
}

// ---- the parent's side -------------------------------------------------------------

// Fails the whole check when it has not been disarmed in time: a read that never sees
// the end of a pipe would otherwise hang the test.
class Watchdog {
  public:
    // The thread starts at once and waits up to the limit for done_; on timeout it prints and ends
    // the whole process with _Exit(1), even while the main thread is blocked in a read.
    Watchdog(const char* what, std::chrono::seconds limit)
        : thread_([this, what, limit] {
              std::unique_lock lock(mutex_);
              // The predicate covers a destructor that set done_ before this wait began, as well
              // as spurious wakeups.
              if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "FAILED: %s did not end in time\n", what);
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          }) {}
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    // done_ is set under the lock before notifying, and the join keeps the thread from outliving
    // the members it uses.
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    // Declared last, so the mutex, condition and flag are constructed before the thread starts
    // using them.
    std::thread thread_;
};

// Counted across all checks; report_mutex guards it because check is also called from worker
// threads through read_to_end.
int failures = 0;
std::mutex report_mutex;

void check(bool ok, const std::string& what) {
    const std::lock_guard lock(report_mutex);
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    }
}

// Each child gets only its role and the channel's name; callers append further variables.
ChildStart start_for(const std::string& role) {
    ChildStart start;
    start.environment = {{role_variable, role}};
    start.channel_variable = channel_variable;
    return start;
}

// A failed start ends the whole program with status 1, since no check can go on without the child.
ChildProcess start_or_die(const ChildStart& start) {
    runner::IoResult<ChildProcess> child = ChildProcess::start(start);
    if (!child) {
        std::fprintf(stderr, "FAILED: start: %s\n", child.error().debug().c_str());
        std::exit(1);
    }
    return std::move(child.value());
}

using Reader = runner::IoResult<std::size_t> (ChildProcess::*)(std::span<char>);

// The member pointer picks the output or the channel pipe; reading stops at a zero-length read,
// the end of the pipe. An error is recorded, and the bytes read so far are returned.
std::string read_to_end(ChildProcess& child, Reader reader) {
    std::string all;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const runner::IoResult<std::size_t> got = (child.*reader)(buffer);
        if (!got) {
            check(false, "read: " + got.error().debug());
            return all;
        }
        if (got.value() == 0)
            return all;
        all.append(buffer.data(), got.value());
    }
}

// Exactly one byte is read; an error or end of pipe gives '\0', which never matches the expected
// 'g'.
char first_byte(ChildProcess& child) {
    char byte = 0;
    const runner::IoResult<std::size_t> got = child.read_output({&byte, 1});
    return got && got.value() == 1 ? byte : '\0';
}

struct Finished {
    std::string output;
    std::string channel;
    ChildEnding ending;
};

// Reads both pipes to their ends, the output first: every child here writes its
// result within what a pipe holds.
Finished run_child(const ChildStart& start) {
    // Sixty seconds for the whole start, both reads and the wait.
    const Watchdog watchdog("a child", std::chrono::seconds(60));
    ChildProcess child = start_or_die(start);
    Finished finished;
    finished.output = read_to_end(child, &ChildProcess::read_output);
    finished.channel = read_to_end(child, &ChildProcess::read_channel);
    const runner::IoResult<ChildEnding> ending = child.wait();
    check(ending.ok(), "wait");
    if (ending)
        finished.ending = ending.value();
    return finished;
}

std::string describe(const ChildEnding& ending) {
    return runner::describe_child_ending(ending);
}

void check_output_and_channel() {
    // The expected output is "o0;e0;o1;e1;…" up to "o49;e49;", the order the child wrote it.
    Finished interleaved = run_child(start_for("interleave"));
    std::string expected;
    for (int i = 0; i < 50; ++i)
        expected.append(numbered('o', i)).append(numbered('e', i));
    check(interleaved.output == expected, "interleaved output in order: " + interleaved.output);
    check(interleaved.channel.empty(), "an unused channel is empty");
    check(interleaved.ending == ChildEnding{},
          "interleave exits 0: " + describe(interleaved.ending));

    Finished channel = run_child(start_for("channel"));
    check(channel.output == "before;after;", "output beside the channel: " + channel.output);
    check(channel.channel == "the result\n", "the channel's bytes: " + channel.channel);
    check(channel.ending == ChildEnding{}, "channel exits 0");
}

void check_large_output() {
    Finished large = run_child(start_for("large"));
    check(
        large.output.size() == large_output_size &&
            std::all_of(large.output.begin(), large.output.end(), [](char c) { return c == 'x'; }),
        "large output arrives whole: " + std::to_string(large.output.size()) + " bytes");
    check(large.channel == "done", "the result after a large output: " + large.channel);
}

// Each case sets the role and the status given to the exit role, then checks the ending, its
// description, and that the output starts with the given text.
void check_endings() {
    struct Case {
        const char* role;
        const char* status;
        ChildEnding ending;
        const char* description;
        const char* output;
    };
#ifdef _WIN32
    const char* segv_text = "crashed with exception 0xC0000005 (access violation)";
#else
    const char* segv_text = "crashed with SIGSEGV (segmentation fault)";
#endif
    const Case cases[] = {
        {"exit", "0", {}, "exited with status 0", ""},
        {"exit", "1", {ChildEnding::Kind::exited, 1}, "exited with status 1", ""},
        {"exit", "3", {ChildEnding::Kind::exited, 3}, "exited with status 3", ""},
        {"exit", "101", {ChildEnding::Kind::exited, 101}, "exited with status 101", ""},
        {"exit", "255", {ChildEnding::Kind::exited, 255}, "exited with status 255", ""},
        {"segv", "0", segv_ending, segv_text, "about to crash;"},
        {"abort", "0", abort_ending, "crashed with SIGABRT (abort)", "about to abort;"},
    };
    for (const Case& c : cases) {
        ChildStart start = start_for(c.role);
        // Only the exit role reads this variable; the crashing roles ignore it.
        start.environment.emplace_back("CHILD_CHECK_STATUS", c.status);
        // A sanitizer's own handler would take the crash for a report.
        for (const char* options : {"ASAN_OPTIONS", "TSAN_OPTIONS"})
            start.environment.emplace_back(
                options, runner::raw_environment(options).value_or("") + ":handle_segv=0");
        const Finished finished = run_child(start);
        const std::string label = std::string(c.role) + " " + c.status;
        check(finished.ending == c.ending,
              label + " ends as expected: " + describe(finished.ending));
        check(describe(finished.ending) == c.description,
              label + " is described: " + describe(finished.ending));
        // rfind at position 0 is a prefix test; the empty output expected for exit cases matches
        // anything.
        check(finished.output.rfind(c.output, 0) == 0, label + " output kept: " + finished.output);
    }
}

void check_kill() {
    const Watchdog watchdog("kill", std::chrono::seconds(60));
    ChildProcess sleeper = start_or_die(start_for("print-and-sleep"));
    check(first_byte(sleeper) == 'g', "sleeper started");
    // first_byte has already shown the sleeper is running, so the kill does not race its start.
    sleeper.kill();
    sleeper.kill();  // twice is harmless
    check(read_to_end(sleeper, &ChildProcess::read_output).empty(), "killed sleeper's output ends");
    const runner::IoResult<ChildEnding> ending = sleeper.wait();
#ifdef _WIN32
    check(ending && ending.value().kind == ChildEnding::Kind::exited, "killed sleeper ends");
#else
    // Elsewhere a kill must show as death by SIGKILL, not as an exit.
    check(ending && ending.value() == ChildEnding{ChildEnding::Kind::signaled, SIGKILL},
          "killed sleeper ends by SIGKILL");
#endif
    sleeper.kill();  // after the wait: reaches nobody
    // Once the child has been waited for, it cannot be waited for again.
    check(!sleeper.wait().ok(), "a second wait is an error");

    // The grandchild holds the output pipe: its end shows that the kill reached it.
    ChildProcess grandparent = start_or_die(start_for("grandparent"));
    check(first_byte(grandparent) == 'g', "grandchild started");
    // Unless the kill reaches the grandchild too, the grandchild keeps the pipe open and the read
    // below blocks until the watchdog fires.
    grandparent.kill();
    check(read_to_end(grandparent, &ChildProcess::read_output).empty(),
          "killed grandchild's output ends");
    check(grandparent.wait().ok(), "grandparent waited for");

    // Killed from another thread while this one reads and waits, as a time limit does.
    ChildProcess hung = start_or_die(start_for("print-and-sleep"));
    check(first_byte(hung) == 'g', "hung child started");
    // The 50 ms delay lets this thread block in read_to_end before the kill arrives.
    std::thread killer([&hung] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        hung.kill();
    });
    check(read_to_end(hung, &ChildProcess::read_output).empty(), "hung child's output ends");
    check(hung.wait().ok(), "hung child waited for");
    killer.join();

    // Never waited for: the destructor kills and waits.
    { ChildProcess abandoned = start_or_die(start_for("print-and-sleep")); }
}

// Children started from several threads at once, beside sleepers that outlive them: a
// pipe end leaked into any sibling would keep a short child's output open for good.
void check_concurrent_starts() {
    // Four threads of 12 rounds each: 48 channel children, each checked, and 48 sleepers kept
    // alive.
    constexpr int threads = 4;
    constexpr int per_thread = 12;
    const Watchdog watchdog("concurrent children", std::chrono::seconds(120));
    std::vector<ChildProcess> sleepers;
    std::mutex sleepers_mutex;
    std::atomic<int> good{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < per_thread; ++i) {
                ChildProcess sleeper = start_or_die(start_for("print-and-sleep"));
                {
                    const std::lock_guard lock(sleepers_mutex);
                    // Sleepers are kept until every worker has joined, so each later channel child
                    // starts while earlier sleepers still hold whatever they inherited.
                    sleepers.push_back(std::move(sleeper));
                }
                ChildProcess child = start_or_die(start_for("channel"));
                const std::string output = read_to_end(child, &ChildProcess::read_output);
                const std::string channel = read_to_end(child, &ChildProcess::read_channel);
                const runner::IoResult<ChildEnding> ending = child.wait();
                if (output == "before;after;" && channel == "the result\n" && ending &&
                    ending.value() == ChildEnding{})
                    ++good;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    // All 48 channel children must have produced exactly their output, channel bytes and clean
    // exit.
    check(good == threads * per_thread, "concurrent children: " + std::to_string(good.load()));
    for (ChildProcess& sleeper : sleepers)
        sleeper.kill();
    // Clearing destroys the killed sleepers, whose destructors also wait for them.
    sleepers.clear();
}

void check_environment_and_capture() {
    ChildStart start = start_for("environment");
    start.environment.emplace_back("CHILD_CHECK_ADDED", "added value");
    start.environment.emplace_back("CHILD_CHECK_OVERRIDDEN", "the child's");
    const Finished env = run_child(start);
    // The first two fields are the values the parent added; the third depends on how the channel
    // variable is passed.
    check(env.output.rfind("added value;the child's;", 0) == 0, "environment: " + env.output);
    check(env.output.size() > 2 && env.output.substr(env.output.size() - 8) == ";(unset)",
          "channel variable removed once opened: " + env.output);

    // The top parent reads the grandchild's "before;after;" through the middle child's output,
    // which that child never captured.
    const Finished uncaptured = run_child(start_for("uncaptured-parent"));
    check(uncaptured.output == "before;after;",
          "an uncaptured grandchild writes to its parent's output: " + uncaptured.output);
    check(uncaptured.ending == ChildEnding{}, "uncaptured: " + describe(uncaptured.ending));

    const Finished released = run_child(start_for("release"));
    // Writes made after release must not reach the pipe the parent reads.
    check(released.output.empty(), "released output goes nowhere: " + released.output);
    check(released.channel == "released", "released child reports: " + released.channel);
}

void check_missing_channel() {
    const runner::IoResult<int> missing =
        runner::open_parent_channel("CHILD_CHECK_NO_SUCH_VARIABLE");
    check(!missing.ok(), "a missing channel variable is an error");
}

// The median start-to-end time of a child that does nothing, for the record.
void measure_start_cost() {
    // The exit role with no status variable exits 0 at once.
    ChildStart start = start_for("exit");
    std::vector<double> micros;
    // 41 runs; after sorting, index 20 is the median.
    for (int i = 0; i < 41; ++i) {
        const auto began = std::chrono::steady_clock::now();
        ChildProcess child = start_or_die(start);
        (void)read_to_end(child, &ChildProcess::read_output);
        check(child.wait().ok(), "trivial child");
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began)
                .count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf("median start and wait of a trivial child: %.0f us\n", micros[micros.size() / 2]);
}

#ifndef _WIN32
// Counts entries in /proc/self/fd, which include the "." and ".." entries and the listing's own
// descriptor; main only compares two counts, so these fixed extras cancel.
std::size_t open_descriptors() {
    std::size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}
#endif

}  // namespace

int main() {
    // Children act first; act_as_child never returns.
    if (const std::optional<std::string> role = runner::raw_environment(role_variable))
        act_as_child(*role);
#ifndef _WIN32
    // Taken before any child is started, as the baseline for the leak check at the end.
    const std::size_t descriptors_before = open_descriptors();
#endif
    const std::pair<const char*, std::function<void()>> checks[] = {
        {"output and channel", check_output_and_channel},
        {"large output", check_large_output},
        {"endings", check_endings},
        {"kill", check_kill},
        {"concurrent starts", check_concurrent_starts},
        {"environment and capture", check_environment_and_capture},
        {"missing channel", check_missing_channel},
        {"start cost", measure_start_cost},
    };
    // A check passes when it added no failures.
    for (const auto& [name, run] : checks) {
        const int before = failures;
        run();
        std::printf("%s %s\n", failures == before ? "ok" : "FAILED", name);
    }
#ifndef _WIN32
    // Any pipe end that a ChildProcess left open raises the count.
    check(open_descriptors() == descriptors_before, "no descriptor left open");
#endif
    // Flushes every stdio stream before returning the status.
    std::fflush(nullptr);
    return failures == 0 ? 0 : 1;
}
