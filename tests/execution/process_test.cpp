/*
 * Runs the scenario executable in a child process under chosen environment settings, then checks
 * what it writes to standard output and error and how it ends. scenario() is the one entry point:
 * it fills in the two runner settings a test leaves out and fails any run whose error stream holds
 * a sanitizer report. The checks cover the stack-trace note, the backtrace setting, the worker
 * stack size, a refused thread spawn, a process ended by terminate with its case output captured,
 * and exiting while abandoned workers still write. without_noise strips another thread's "noise"
 * lines so the captured case output can be compared exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <regex>
#include <string>

#include <runner/execution/failure_report.hpp>
#include "execution/subprocess.hpp"

namespace runner {
namespace {

using testing::ProcessResult;

ProcessResult scenario(const std::string& name, std::vector<std::string> settings = {}) {
    // Unset unless a test sets them: the developer's own settings must not leak in.
    for (const char* setting : {"RUNNER_TEST_BACKTRACE", "RUNNER_TEST_MIN_STACK"}) {
        // A setting counts as given when any entry starts with its name. So both
        // "RUNNER_TEST_BACKTRACE=1" and the bare "RUNNER_TEST_MIN_STACK" of the stack-size table
        // keep that name from being appended a second time.
        if (std::none_of(settings.begin(), settings.end(),
                         [&](const std::string& s) { return s.starts_with(setting); }))
            settings.emplace_back(setting);
    }
    ProcessResult run = testing::run_process(SCENARIO_EXE, {name}, settings);
    // Under a sanitizer build the scenarios must run clean as well.
    for (const char* report : {"Sanitizer", "runtime error:"}) {
        // This runs for every scenario, so a test that only looks at standard output still fails
        // on a sanitizer report in the error stream.
        EXPECT_EQ(run.err.find(report), std::string::npos) << name << ":\n" << run.err;
    }
    return run;
}

// The text that follows the first failure report of a process unless backtraces are on; the
// patterns below expect it there and nowhere else.
const std::string note = backtrace_note();

TEST(Process, TheStackTraceNoteComesWithTheFirstReportOnly) {
    const ProcessResult run = scenario("two_failures");
    ASSERT_TRUE(run.exited_with(0)) << run.err;
    // regex_match must cover all of standard output, so a note after the second report, or any
    // extra line, fails the match. The two groups capture the workers' thread ids.
    const std::regex expected(
        "\\[\nthread 'first' \\((\\d+)\\) panicked at s\\.cpp:5:1:\nfailed on purpose\n" + note +
        "\\]\n"
        "\\[\nthread 'second' \\((\\d+)\\) panicked at s\\.cpp:5:1:\nfailed on purpose\n\\]\n"
        "\\[main done\\]\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.out, match, expected)) << run.out;
    EXPECT_NE(match[1], match[2]);  // two workers, two thread ids
    // Main's own report goes to standard error and carries no note, since a worker's report
    // already came first.
    EXPECT_TRUE(std::regex_match(
        run.err,
        std::regex("\nthread 'main' \\(\\d+\\) panicked at m\\.cpp:1:2:\nmain gives up\n")))
        << run.err;
}

TEST(Process, StackTracesReplaceTheNoteWhenAskedFor) {
    const ProcessResult traced = scenario("two_failures", {"RUNNER_TEST_BACKTRACE=1"});
    ASSERT_TRUE(traced.exited_with(0)) << traced.err;
    // With backtraces on, the note's text is gone and each report is followed directly by its
    // trace, on both streams.
    EXPECT_EQ(traced.out.find("note: run with"), std::string::npos) << traced.out;
    EXPECT_NE(traced.out.find("failed on purpose\nstack backtrace:\n"), std::string::npos)
        << traced.out;
    EXPECT_NE(traced.err.find("main gives up\nstack backtrace:\n"), std::string::npos)
        << traced.err;

    // "0" turns them off again.
    const ProcessResult plain = scenario("two_failures", {"RUNNER_TEST_BACKTRACE=0"});
    EXPECT_EQ(plain.out.find("stack backtrace"), std::string::npos);
    EXPECT_NE(plain.out.find(note), std::string::npos);
}

TEST(Process, WorkerStackSizeFollowsTheSetting) {
    struct Row {
        const char* setting;
        std::size_t expected;
    };
    // A bare name, a non-number and a negative value all fall back to the 2 MiB default (2u << 20
    // = 2097152). 3000001 becomes 3002368, which is 733 pages of 4096 bytes.
    const Row rows[] = {
        {"RUNNER_TEST_MIN_STACK", 2u << 20},
        {"RUNNER_TEST_MIN_STACK=8388608", 8u << 20},
        {"RUNNER_TEST_MIN_STACK=3000001", 3002368},  // rounded up to whole pages
        {"RUNNER_TEST_MIN_STACK=not a number", 2u << 20},
        {"RUNNER_TEST_MIN_STACK=-5", 2u << 20},
    };
    for (const Row& row : rows) {
        const ProcessResult run = scenario("worker_stack", {row.setting});
        ASSERT_TRUE(run.exited_with(0)) << run.err;
        // The scenario's only line on standard error is the stack size it measured, so the
        // comparison is exact.
        EXPECT_EQ(run.err, std::to_string(row.expected) + "\n") << row.setting;
    }
}

TEST(Process, ThreadCreationFailureAbortsOnTheMainThread) {
    const ProcessResult run = scenario("spawn_failure");
    // Exit code 101 with nothing on standard output. The panic is reported from the main thread at
    // the spawn site in start_case.cpp, with the OS error and then the note.
    EXPECT_TRUE(run.exited_with(101)) << run.status;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex("\nthread 'main' \\(\\d+\\) panicked at "
                            "runner/execution/start_case\\.cpp:\\d+:\\d+:\n"
                            "failed to spawn thread to run test: Operation not permitted "
                            "\\(os error 1\\)\n" +
                            note)))
        << run.err;
}

// What is left of standard output once the other thread's noise is removed, and
// whether noise ever followed the case's output.
struct Ending {
    std::string out;
    bool noise_after = false;
};
// Lines are split after each newline, and a final unterminated piece is kept as one line. For
// "noise\ncaptured line\nnoise\n", out is "captured line\n" and noise_after is true; noise before
// the first case line alone leaves it false.
Ending without_noise(const std::string& out) {
    Ending ending;
    std::size_t start = 0;
    bool seen_case = false;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        end = end == std::string::npos ? out.size() : end + 1;
        const std::string line = out.substr(start, end - start);
        if (line == "noise\n") {
            ending.noise_after = ending.noise_after || seen_case;
        } else {
            ending.out += line;
            seen_case = true;
        }
        start = end;
    }
    return ending;
}

TEST(Process, AFailureThatEndsTheProcessShowsTheCaseOutputFirst) {
    const ProcessResult foreign = scenario("terminate_foreign");
    // Each scenario dies by SIGABRT. The case's captured line must reach standard output before
    // any of the other thread's noise, while the terminate message goes to standard error.
    EXPECT_TRUE(foreign.killed_by(SIGABRT)) << foreign.status << foreign.err;
    const Ending foreign_out = without_noise(foreign.out);
    EXPECT_EQ(foreign_out.out, "captured line\n");
    EXPECT_FALSE(foreign_out.noise_after) << foreign.out;
    EXPECT_NE(foreign.err.find("terminate called after throwing an instance of "
                               "'std::runtime_error'\n  what():  boom\n"),
              std::string::npos)
        << foreign.err;

    // The report of an abort raised through a function that may not throw is part of
    // the case's output, like any other.
    const ProcessResult raised = scenario("terminate_panic");
    EXPECT_TRUE(raised.killed_by(SIGABRT));
    const Ending raised_out = without_noise(raised.out);
    EXPECT_TRUE(
        std::regex_match(raised_out.out, std::regex("captured line\n\nthread 'ending' \\(\\d+\\) "
                                                    "panicked at t\\.cpp:3:9:\nfatal\n" +
                                                    note)))
        << raised_out.out;
    EXPECT_FALSE(raised_out.noise_after);
    EXPECT_NE(raised.err.find("terminate called after throwing an instance of 'runner::Panic'"),
              std::string::npos)
        << raised.err;

    const ProcessResult child = scenario("terminate_child");
    EXPECT_TRUE(child.killed_by(SIGABRT));
    EXPECT_EQ(without_noise(child.out).out, "captured line\n");
    EXPECT_NE(child.err.find("what():  child boom\n"), std::string::npos) << child.err;
}

TEST(Process, ExitingWhileAbandonedWorkersStillWriteIsClean) {
    // Ten runs, since the outcome depends on how the exit races the workers' writes; each must
    // exit with 101 and leave standard output empty.
    for (int i = 0; i < 10; ++i) {
        const ProcessResult run = scenario("abandon_workers");
        ASSERT_TRUE(run.exited_with(101)) << "run " << i << ": status " << run.status << "\n"
                                          << run.err.substr(0, 2000);
        EXPECT_EQ(run.out, "");  // all of it was captured
    }
}

}  // namespace
}  // namespace runner
