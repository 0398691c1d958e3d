/*
 * Drives run_cases_with and list_cases_with on small tables of made-up cases and checks the event
 * log a RecordingFormatter keeps. Cases come from make and its three variants, which pass, panic
 * with "boom" or sleep. run() runs a table with the given options, thread count and seams and
 * returns the formatter together with the result. The tests cover start and result order in
 * parallel and sequential runs, selection, outcome counts, kept output, fail-fast, long-running
 * notices, shuffling by seed, falling back to the calling thread when no thread can be spawned,
 * and listing.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <runner/execution/bench.hpp>
#include <runner/execution/list_cases.hpp>
#include <runner/execution/panic.hpp>
#include <runner/execution/run_cases.hpp>
#include "support/recording_formatter.hpp"

namespace runner {
namespace {

using testing::RecordingFormatter;
using namespace std::chrono_literals;

// Every case gets this source file, which shows up in the missing-panic failure message checked
// below.
TestCase make(std::string name, TestFn body) {
    TestCase test{TestDescriptor{}, TestBody::static_test(std::move(body))};
    test.desc.name = std::move(name);
    test.desc.source_file = "tests/execution/run_loop_test.cpp";
    return test;
}
TestCase passing(std::string name) {
    return make(std::move(name), [] { return TestFnResult{}; });
}
TestCase failing(std::string name) {
    return make(std::move(name), []() -> TestFnResult { panic("boom"); });
}
TestCase sleeping(std::string name, std::chrono::milliseconds duration) {
    return make(std::move(name), [duration] {
        std::this_thread::sleep_for(duration);
        return TestFnResult{};
    });
}

struct Run {
    RecordingFormatter formatter;
    // Starts as false and is replaced by the run's own result.
    IoResult<bool> result{false};
};

// The cases are taken by value, so a caller that passes a named table, as the seed test does,
// keeps it for a second run.
std::unique_ptr<Run> run(const RunOptions& options, std::vector<TestCase> cases,
                         std::uint64_t threads, const RunSeams& seams = {}) {
    auto r = std::make_unique<Run>();
    r->result = run_cases_with(options, std::move(cases), r->formatter, threads, seams);
    return r;
}

// Keeps only the per-case start and result events and drops run start, run finish and timeout
// entries, so order checks see just the cases.
std::vector<std::string> starts_and_results(const std::vector<std::string>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.starts_with("start ") || e.starts_with("result "))
            out.push_back(e);
    return out;
}

// With two threads both cases start before any result arrives. b finishes while a still sleeps its
// 50 ms, so b's result comes first.
TEST(RunLoop, StartsEveryCaseBeforeAwaitingWhenParallel) {
    auto r = run({}, {sleeping("a", 50ms), passing("b")}, 2);
    ASSERT_TRUE(r->result.ok());
    EXPECT_TRUE(r->result.value());
    ASSERT_EQ(r->formatter.events.size(), 6u);
    EXPECT_EQ(r->formatter.events[0], "run start 2");
    EXPECT_EQ(r->formatter.events[1], "start a");
    EXPECT_EQ(r->formatter.events[2], "start b");
    // Results come in completion order: b does not wait for a.
    EXPECT_EQ(r->formatter.events[3], "result b ok");
    EXPECT_EQ(r->formatter.events[4], "result a ok");
    EXPECT_EQ(r->formatter.events[5], "run finish");
    EXPECT_EQ(r->formatter.passed, 2u);
}

// With one thread, a's 30 ms sleep still ends before b starts.
TEST(RunLoop, SequentialRunsOneAfterAnotherInTableOrder) {
    auto r = run({}, {sleeping("a", 30ms), passing("b")}, 1);
    EXPECT_EQ(starts_and_results(r->formatter.events),
              (std::vector<std::string>{"start a", "result a ok", "start b", "result b ok"}));
}

// With exact matching, the filter "dashboard_layout" selects neither name that merely starts with
// it. Both are filtered out, the run announces 0 cases and its result is true.
TEST(RunLoop, NothingSelectedFinishesAtOnce) {
    RunOptions options;
    options.filters = {"dashboard_layout"};
    options.exact_match = true;
    auto r = run(options, {passing("dashboard_layout_a"), passing("dashboard_layout_b")}, 2);
    EXPECT_EQ(r->formatter.events, (std::vector<std::string>{"run start 0", "run finish"}));
    EXPECT_EQ(r->formatter.filtered_out, 2u);
    EXPECT_TRUE(r->result.value());
}

// With run_tests off, neither body runs and both cases count as ignored with empty output. The run
// still succeeds.
TEST(RunLoop, RunTestsOffReportsEveryCaseIgnoredWithoutRunning) {
    std::atomic<int> ran{0};
    RunOptions options;
    options.run_tests = false;
    auto body = [&ran] {
        ++ran;
        return TestFnResult{};
    };
    auto r = run(options, {make("a", body), make("b", body)}, 2);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(r->formatter.ignored, 2u);
    for (const auto& result : r->formatter.results)
        EXPECT_TRUE(result.output.empty());
    EXPECT_TRUE(r->result.value());
}

TEST(RunLoop, CountsEveryOutcomeAndKeepsFailureMessages) {
    auto ignored = passing("ignored");
    ignored.desc.ignore = true;
    // The panicking body is swapped for a passing one while a panic is expected, so this case
    // fails because nothing panicked.
    auto expected = failing("expected_panic_missing");
    expected.body = TestBody::static_test([] { return TestFnResult{}; });
    expected.desc.panic_expectation = PanicExpectation::expected();
    auto r =
        run({}, {passing("ok"), failing("failed"), std::move(ignored), std::move(expected)}, 2);
    EXPECT_EQ(r->formatter.total, 4u);
    EXPECT_EQ(r->formatter.passed, 1u);
    EXPECT_EQ(r->formatter.failed, 2u);
    EXPECT_EQ(r->formatter.ignored, 1u);
    EXPECT_FALSE(r->result.value());
    // The two failures arrive in either order.
    std::vector<std::optional<std::string>> messages = r->formatter.failure_messages;
    // Sorting puts nullopt first, because an empty optional compares less than any value. The
    // panic("boom") failure carries no message here; the missing panic carries one with the file
    // and 0:0, since make sets no line or column.
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages,
              (std::vector<std::optional<std::string>>{
                  std::nullopt,
                  "test did not panic as expected at tests/execution/run_loop_test.cpp:0:0"}));
}

// The successes section is the only reader of a passing case's output: the state
// keeps it only when that section is shown.
TEST(RunLoop, PassingOutputIsKeptOnlyWhenShown) {
    // Runs once with the successes section hidden and once with it shown. The failing case means
    // failure outputs are kept in both rounds.
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "not shown");
        RunOptions options;
        options.show_output = shown;
        auto talker = make("talker", [] {
            std::fputs("said\n", stdout);
            return TestFnResult{};
        });
        auto r = run(options, {std::move(talker), failing("failed")}, 2);
        ASSERT_EQ(r->formatter.results.size(), 2u);
        for (const auto& result : r->formatter.results) {
            if (result.desc.name == "talker") {
                EXPECT_EQ(result.output, "said\n");  // the report sees it either way
            }
        }
        // Unshown, the run keeps no entry for a passing case at all.
        EXPECT_EQ(r->formatter.success_outputs,
                  shown ? std::vector<std::string>{"said\n"} : std::vector<std::string>{});
        // The panic text "boom" is part of the failing case's kept output.
        ASSERT_EQ(r->formatter.failure_outputs.size(), 1u);
        EXPECT_NE(r->formatter.failure_outputs[0].find("boom"), std::string::npos);
    }
}

// Sequential with fail_fast: once first fails, second is never started and gets no result.
TEST(RunLoop, FailFastSequentialNeverStartsTheRest) {
    RunOptions options;
    options.fail_fast = true;
    auto r = run(options, {failing("first"), passing("second")}, 1);
    EXPECT_EQ(starts_and_results(r->formatter.events),
              (std::vector<std::string>{"start first", "result first failed"}));
    EXPECT_EQ(r->formatter.failed, 1u);
    EXPECT_FALSE(r->result.value());
}

// With two threads, slow and fails both start. fails ends the run, slow is abandoned without a
// result, and never is not started.
TEST(RunLoop, FailFastParallelAbandonsCasesInFlight) {
    RunOptions options;
    options.fail_fast = true;
    auto r = run(options, {sleeping("slow", 300ms), failing("fails"), passing("never")}, 2);
    EXPECT_EQ(starts_and_results(r->formatter.events),
              (std::vector<std::string>{"start slow", "start fails", "result fails failed"}));
    EXPECT_FALSE(r->result.value());
}

// How many long-running notices each case got.
std::map<std::string, int> notices_by_case(const std::vector<std::string>& events) {
    // Each "timeout " event ends in the case name after its 8-character prefix; the map counts the
    // notices per name.
    std::map<std::string, int> notices;
    for (const auto& e : events)
        if (e.starts_with("timeout "))
            ++notices[e.substr(8)];
    return notices;
}

// slow sleeps 400 ms, well past the 100 ms threshold, yet must be noticed only once.
TEST(RunLoop, LongRunningCaseGetsExactlyOneNoticeWhenParallel) {
    RunSeams seams;
    seams.long_running_after = 100ms;
    auto r = run({}, {sleeping("slow", 400ms), passing("quick")}, 2, seams);
    const std::map<std::string, int> notices = notices_by_case(r->formatter.events);
    EXPECT_EQ(notices.at("slow"), 1);
    // A quick case gets none, unless a loaded machine delays it past the notice time.
    EXPECT_LE(notices.count("quick") ? notices.at("quick") : 0, 1);
    EXPECT_EQ(r->formatter.events.back(), "run finish");
    EXPECT_EQ(r->formatter.passed, 2u);
}

// Cases a, b and c finishing around slow must neither repeat nor drop its notice.
TEST(RunLoop, NoticeOfALongCaseSurvivesTheEndOfCasesAroundIt) {
    RunSeams seams;
    seams.long_running_after = 100ms;
    auto r = run({}, {passing("a"), sleeping("slow", 400ms), passing("b"), passing("c")}, 2, seams);
    const std::map<std::string, int> notices = notices_by_case(r->formatter.events);
    EXPECT_EQ(notices.at("slow"), 1);
    for (const auto& [name, count] : notices)
        EXPECT_LE(count, 1) << name;
    EXPECT_EQ(r->formatter.passed, 4u);
}

// One thread gives no notice even when the case runs eight times the threshold.
TEST(RunLoop, NoNoticeWhenSequential) {
    RunSeams seams;
    seams.long_running_after = 10ms;
    auto r = run({}, {sleeping("slow", 80ms)}, 1, seams);
    for (const auto& e : r->formatter.events)
        EXPECT_FALSE(e.starts_with("timeout ")) << e;
}

// Two runs with seed 5 over copies of the same eight cases must give identical event lists,
// announce the seed and not start with case_0.
TEST(RunLoop, SeedShufflesAndIsReported) {
    RunOptions options;
    options.shuffle_seed = 5;
    std::vector<TestCase> cases;
    for (int i = 0; i < 8; ++i)
        cases.push_back(passing("case_" + std::to_string(i)));
    auto first = run(options, cases, 1);
    auto second = run(options, cases, 1);
    EXPECT_EQ(first->formatter.events[0], "run start 8 seed 5");
    EXPECT_EQ(first->formatter.events, second->formatter.events);
    EXPECT_NE(starts_and_results(first->formatter.events)[0], "start case_0");
}

// A spawn seam that always refuses with EAGAIN, so no worker thread can be created.
int refuse_thread(ThreadHandle&, ThreadStart, void*) {
    return EAGAIN;
}

TEST(RunLoop, ThreadLimitRunsCasesOnTheCallingThread) {
    RunSeams seams;
    seams.execution.spawn = &refuse_thread;
    const auto main_thread = std::this_thread::get_id();
    std::atomic<bool> on_main{false};
    auto r = run({},
                 {make("a",
                       [&] {
                           // Records whether the body ran on the thread that called run.
                           on_main = std::this_thread::get_id() == main_thread;
                           std::printf("captured\n");
                           return TestFnResult{};
                       }),
                  failing("b")},
                 2, seams);
    EXPECT_TRUE(on_main.load());
    ASSERT_EQ(r->formatter.results.size(), 2u);
    // Output is still captured on the calling thread, and a, first in the table, has the first
    // result.
    EXPECT_EQ(r->formatter.results[0].output, "captured\n");
    EXPECT_EQ(r->formatter.passed, 1u);
    EXPECT_EQ(r->formatter.failed, 1u);
}

TEST(Listing, CountsEverySelectedCase) {
    RunOptions options;
    auto ignored = passing("c");
    ignored.desc.ignore = true;
    std::vector<TestCase> cases = {passing("a"), passing("b"), std::move(ignored)};
    // A benchmark case; its name is set after construction, the same way make does it for tests.
    cases.push_back({TestDescriptor{}, TestBody::static_bench([](Bencher&) {})});
    cases.back().desc.name = "d";
    RecordingFormatter formatter;
    ASSERT_TRUE(list_cases_with(options, cases, formatter).ok());
    // c is listed and marked ignored rather than dropped, and d is listed as a benchmark.
    EXPECT_EQ(formatter.events,
              (std::vector<std::string>{"discovery start", "discovered a test", "discovered b test",
                                        "discovered c test ignored", "discovered d benchmark",
                                        "discovery finish 3 1 1"}));
}

}  // namespace
}  // namespace runner
