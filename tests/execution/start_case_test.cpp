/*
 * Tests start_case and join_case, which run a TestCase on a worker thread and post a CompletedTest
 * to a ResultQueue; most tests go through the run_case and make_case helpers. The cases cover how
 * each way a body ends maps to an outcome and to a panic report in the captured output, expected
 * panics, ignored cases, a spawn that fails with EAGAIN, an abort after the result was sent,
 * timing and the worker stack size. ExecutionSeams replace the thread spawn and the step after
 * sending, so those paths can be forced. Tests that call start_case directly first receive a
 * result and then pass it, with its worker, to join_case.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <runner/core/completed_test.hpp>
#include <runner/execution/panic.hpp>
#include "execution/case_helpers.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;
using testing::make_case;
using testing::run_case;
using testing::without_note;
using Kind = TestOutcome::Kind;

// An empty type with no text, thrown so that the report has to name it by its type alone.
struct Oops {};

// The report a case named "reporter" leaves for an abort at the case's declaration.
std::string declared_report(pid_t tid, const std::string& message) {
    // The report begins with a line break and ends with one, and it carries the thread name, its
    // kernel thread id and the file:line:column location.
    return "\nthread 'reporter' (" + std::to_string(tid) +
           ") panicked at tests/execution/cases.cpp:21:4:\n" + message + "\n";
}

TEST(StartCase, EachWayOfEndingGivesItsOutcomeAndReport) {
    // Each body writes its own kernel thread id here from the worker, so the expected report can
    // contain it; the "returns" row leaves it at 0, which does no harm because that row expects no
    // report.
    std::atomic<pid_t> tid{0};
    struct Row {
        const char* what;
        TestFn body;
        Kind kind;
        std::string report;  // the message of the report at the declaration; empty for none
    };
    const Row rows[] = {
        {"returns", [] { return TestFnResult{}; }, Kind::ok, ""},
        {"returns a failure text",
         [&] {
             tid = gettid();
             return TestFnResult(TestFailure{"nope"});
         },
         Kind::failed, "nope"},
        {"throws std::runtime_error",
         [&]() -> TestFnResult {
             tid = gettid();
             throw std::runtime_error("disk on fire");
         },
         Kind::failed, "disk on fire"},
        {"throws std::string",
         [&]() -> TestFnResult {
             tid = gettid();
             throw std::string("owned text");
         },
         Kind::failed, "owned text"},
        {"throws a C string",
         [&]() -> TestFnResult {
             tid = gettid();
             throw "static text";
         },
         Kind::failed, "static text"},
        {"throws an int",
         [&]() -> TestFnResult {
             // A thrown value with no text is reported by its type name, as the int and Oops rows
             // show.
             tid = gettid();
             throw 42;
         },
         Kind::failed, "exception of type `int`"},
        {"throws a struct",
         [&]() -> TestFnResult {
             tid = gettid();
             throw Oops{};
         },
         Kind::failed, "exception of type `runner::(anonymous namespace)::Oops`"},
    };
    for (const Row& row : rows) {
        // Reset on each row so that an id left by the row before can never match by chance.
        tid = 0;
        const CompletedTest result = run_case(make_case("reporter", row.body));
        // run_case is expected to give every case the id 7.
        EXPECT_EQ(result.id, 7u);
        EXPECT_EQ(result.outcome.kind(), row.kind) << row.what;
        // No time options are passed, so no execution time is recorded.
        EXPECT_EQ(result.exec_time, std::nullopt) << row.what;
        // For example, the "nope" row with a tid of 1234 expects "\nthread 'reporter' (1234)
        // panicked at tests/execution/cases.cpp:21:4:\nnope\n".
        const std::string expected = row.report.empty() ? "" : declared_report(tid, row.report);
        EXPECT_EQ(without_note(result.output), expected) << row.what;
    }
}

TEST(StartCase, PanicReportsTheWorkerNameIdAndLocationIntoTheCapture) {
    std::atomic<pid_t> tid{0};
    // The name is longer than 15 bytes, so the operating system's thread name has to be shortened
    // while the report keeps the full name.
    const std::string name = "a_case_name_far_longer_than_fifteen_bytes";
    std::string os_name;
    const CompletedTest result = run_case(make_case(name, [&]() -> TestFnResult {
        tid = gettid();
        char buffer[32] = {};
        // A 32-byte buffer is larger than any thread name the kernel keeps.
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        os_name = buffer;
        // Printed text comes before the report in the same capture, so the report must be appended
        // after it and not replace it.
        std::printf("before\n");
        panic_at("boom\nsecond line", {"src/checks.cpp", 7, 63});
    }));
    EXPECT_EQ(result.outcome.kind(), Kind::failed);
    // A different thread id shows that the body ran on a worker and not on the process's main
    // thread.
    EXPECT_NE(tid.load(), getpid());
    // Linux keeps at most 15 bytes of a thread name, so the worker carries the first 15 bytes of
    // the case name.
    EXPECT_EQ(os_name, name.substr(0, 15));
    EXPECT_EQ(without_note(result.output),
              "before\n\nthread '" + name + "' (" + std::to_string(tid) +
                  ") panicked at src/checks.cpp:7:63:\nboom\nsecond line\n");
}

TEST(StartCase, ChecksAbortWithTheirMessagesAtTheirCallSite) {
    int require_line = 0;
    int eq_line = 0;
    const CompletedTest require = run_case(make_case("check", [&] {
        // The check is on the next line, so its recorded line is __LINE__ + 1.
        require_line = __LINE__ + 1;
        REQUIRE(1 + 1 == 3);
        return TestFnResult{};
    }));
    // Column 9 is where REQUIRE begins after eight spaces of indent, so the location is that of
    // the macro's call site and not of any code inside the runner.
    EXPECT_NE(require.output.find("panicked at tests/execution/start_case_test.cpp:" +
                                  std::to_string(require_line) + ":9:\n" +
                                  "assertion failed: 1 + 1 == 3\n"),
              std::string::npos)
        << require.output;

    const CompletedTest eq = run_case(make_case("check", [&] {
        const std::string text = "say \"hi\"";
        eq_line = __LINE__ + 1;
        // On failure both operands are shown, and a string is quoted with its inner quotes
        // escaped.
        REQUIRE_EQ(text, "say hi");
        return TestFnResult{};
    }));
    EXPECT_NE(eq.output.find("panicked at tests/execution/start_case_test.cpp:" +
                             std::to_string(eq_line) + ":9:\n" +
                             "assertion `left == right` failed\n"
                             "  left: \"say \\\"hi\\\"\"\n"
                             " right: \"say hi\"\n"),
              std::string::npos)
        << eq.output;
}

TEST(StartCase, ExpectedAbortsAreJudgedByTheirPayload) {
    // Builds a case that carries the expectation, runs it and returns only its outcome.
    auto expecting = [](PanicExpectation expectation, TestFn body) {
        TestCase test = make_case("expecting", std::move(body));
        test.desc.panic_expectation = std::move(expectation);
        return run_case(std::move(test)).outcome;
    };
    const auto aborting = []() -> TestFnResult { panic("index out of range"); };
    const auto returning = [] { return TestFnResult(TestFailure{"index out of range"}); };
    const auto throwing_int = []() -> TestFnResult { throw 7; };

    EXPECT_EQ(expecting(PanicExpectation::expected(), aborting).kind(), Kind::ok);
    EXPECT_EQ(expecting(PanicExpectation::expected_with_message("out of"), aborting).kind(),
              Kind::ok);
    // A returned failure text counts exactly as an abort with that text.
    EXPECT_EQ(expecting(PanicExpectation::expected_with_message("out of"), returning).kind(),
              Kind::ok);
    // If the message lacks the substring, the failure text shows both the message and the
    // substring on labelled, right-aligned lines.
    EXPECT_EQ(expecting(PanicExpectation::expected_with_message("elsewhere"), aborting).message(),
              "panic did not contain expected string\n"
              "      panic message: \"index out of range\"\n"
              " expected substring: \"elsewhere\"");
    // A thrown int has no text to search, so the failure names its type instead of reporting a
    // missing substring.
    EXPECT_EQ(expecting(PanicExpectation::expected_with_message("x"), throwing_int).message(),
              "expected panic with string value,\n"
              " found non-string value: `int`\n"
              "     expected substring: \"x\"");
    // A body that returns normally fails when a panic was expected, and the failure names the
    // case's declared location.
    EXPECT_EQ(expecting(PanicExpectation::expected(), [] { return TestFnResult{}; }).message(),
              "test did not panic as expected at tests/execution/cases.cpp:21:4");
}

TEST(StartCase, IgnoredCasesGetNoWorker) {
    bool ran = false;
    TestCase flagged = make_case("flagged", [&] {
        ran = true;
        return TestFnResult{};
    });
    flagged.desc.ignore = true;
    auto results = std::make_shared<ResultQueue>();
    // An ignored case gets no worker: start_case returns an empty handle and posts its ignored
    // result at once.
    EXPECT_FALSE(start_case(flagged, 1, false, {}, results));
    // The body is copied from the flagged case, but the descriptor of the new case is not ignored;
    // passing true as the third argument still makes start_case ignore it.
    const TestCase forced = make_case("forced", flagged.body.test());
    EXPECT_FALSE(start_case(forced, 2, true, {}, results));
    // Both results come back with no time and no output, and the flag stays false, so neither body
    // ran.
    for (std::uint64_t id : {1u, 2u}) {
        const CompletedTest result = results->receive();
        EXPECT_EQ(result.id, id);
        EXPECT_EQ(result.outcome.kind(), Kind::ignored);
        EXPECT_EQ(result.exec_time, std::nullopt);
        EXPECT_EQ(result.output, "");
    }
    EXPECT_FALSE(ran);
}

TEST(StartCase, ThreadLimitRunsTheCaseOnTheCallingThread) {
    // The counter is static because the spawn lambda captures nothing and can only reach state
    // that has static storage.
    static std::atomic<int> attempts{0};
    attempts = 0;
    ExecutionSeams limited;
    limited.spawn = [](ThreadHandle&, ThreadStart, void*) {
        ++attempts;
        // A spawn that fails with EAGAIN is tried once and not retried, and the case then runs on
        // the calling thread.
        return EAGAIN;
    };
    pid_t body_tid = 0;
    auto results = std::make_shared<ResultQueue>();
    const TestCase test = make_case("limited", [&]() -> TestFnResult {
        body_tid = gettid();
        std::printf("still captured\n");
        panic_at("over the limit", {"f.cpp", 1, 2});
    });
    auto worker = start_case(test, 3, false, {}, results, limited);
    EXPECT_FALSE(worker);
    EXPECT_EQ(attempts, 1);
    // The body saw the test thread's own id, so it ran right here and not on a new thread.
    EXPECT_EQ(body_tid, gettid());
    CompletedTest result = results->receive();
    // The worker handle is empty, but it still goes through join_case with the result, just as a
    // real worker's handle would.
    join_case(std::move(worker), result);
    EXPECT_EQ(result.outcome.kind(), Kind::failed);
    // The test runs on the main thread, which carries the name "main".
    EXPECT_EQ(without_note(result.output), "still captured\n\nthread 'main' (" +
                                               std::to_string(getpid()) +
                                               ") panicked at f.cpp:1:2:\nover the limit\n");
}

TEST(StartCase, AnAbortAfterTheResultWasSentFailsAPassingCase) {
    ExecutionSeams late;
    // The seam throws after the result has been put on the queue, which stands for a panic that
    // comes too late to change the result that was sent.
    late.after_send = [] { throw std::runtime_error("late"); };
    ::testing::internal::CaptureStderr();  // the late report has no capture to go to
    const CompletedTest passed =
        run_case(make_case("late", [] { return TestFnResult{}; }), {}, late);
    const CompletedTest failed =
        run_case(make_case("late", [] { return TestFnResult(TestFailure{"x"}); }), {}, late);
    const std::string stderr_text = ::testing::internal::GetCapturedStderr();
    // A case that reported success is turned into a failure with a fixed message, and that message
    // is also kept as a single panic record.
    EXPECT_EQ(passed.outcome.kind(), Kind::failed_with_message);
    EXPECT_EQ(passed.outcome.message(), "panicked after reporting success");
    ASSERT_EQ(passed.failures.kept.size(), 1u);
    EXPECT_EQ(passed.failures.kept[0].kind, FailureRecord::Kind::panic);
    EXPECT_EQ(passed.failures.kept[0].text, passed.outcome.message());
    // A case that had already failed keeps its plain failed kind.
    EXPECT_EQ(failed.outcome.kind(), Kind::failed);
    // The capture has ended by then, so the late panic report goes to standard error under the
    // case's thread name.
    EXPECT_NE(stderr_text.find("\nthread 'late' ("), std::string::npos) << stderr_text;

    ExecutionSeams quiet;
    // A seam that does nothing leaves a passing case ok, so the change above comes only from the
    // throw.
    quiet.after_send = [] {};
    EXPECT_EQ(run_case(make_case("late", [] { return TestFnResult{}; }), {}, quiet).outcome.kind(),
              Kind::ok);
}

TEST(StartCase, BodyTimeIsMeasuredOnlyWithTimeOptions) {
    const auto sleeping = [] {
        std::this_thread::sleep_for(20ms);
        return TestFnResult{};
    };
    // With no time options, the body is not timed even though it slept.
    EXPECT_EQ(run_case(make_case("untimed", sleeping)).exec_time, std::nullopt);

    RunOptions timed;
    timed.time_options = TimeOptions{};
    const CompletedTest reported = run_case(make_case("timed", sleeping), timed);
    ASSERT_TRUE(reported.exec_time);
    EXPECT_GE(*reported.exec_time, 20ms);
    EXPECT_EQ(reported.outcome.kind(), Kind::ok);

    timed.time_options->error_on_excess = true;
    // The 20 ms sleep is larger than both values, and error_on_excess turns that excess into the
    // time_limit_exceeded outcome.
    timed.time_options->unit_threshold = {1ms, 10ms};
    const CompletedTest exceeded = run_case(make_case("timed", sleeping), timed);
    EXPECT_EQ(exceeded.outcome.kind(), Kind::time_limit_exceeded);
}

TEST(StartCase, WorkersGetTheDefaultStackSize) {
    // The environment variable must be unset for the default to apply.
    ASSERT_EQ(std::getenv("DASHBOARD_TEST_MIN_STACK"), nullptr);
    // 2 << 20 is 2097152 bytes, or 2 MiB.
    EXPECT_EQ(worker_stack_size(), std::size_t{2} << 20);
    std::size_t stack = 0;
    run_case(make_case("stack", [&] {
        pthread_attr_t attr;
        // The stack size is read from inside the worker, so this is the size the thread really
        // got.
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        return TestFnResult{};
    }));
    EXPECT_GE(stack, std::size_t{2} << 20);
}

TEST(StartCase, ManyFailingCasesNeverStopTheOthers) {
    auto results = std::make_shared<ResultQueue>();
    std::vector<std::optional<WorkerHandle>> workers;
    constexpr int count = 24;
    std::vector<TestCase> table;  // outlives the workers
    // Each worker keeps a reference into this vector, and the reserve stops emplace_back from
    // reallocating and leaving those references dangling.
    table.reserve(count);
    for (int i = 0; i < count; ++i) {
        const TestCase& test =
            table.emplace_back(make_case("c" + std::to_string(i), [i]() -> TestFnResult {
                if (i % 2 == 1)
                    panic("odd");
                return {};
            }));
        // Case i gets id i, so workers[id] is the handle of the case that has that id.
        workers.push_back(start_case(test, static_cast<std::uint64_t>(i), false, {}, results));
    }
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        // Results arrive in the order the workers finish, so each worker is found by the id in its
        // result.
        CompletedTest result = results->receive();
        join_case(std::move(workers[result.id]), result);
        failed += result.outcome.kind() == Kind::failed;
        EXPECT_EQ(result.outcome.kind() == Kind::failed, result.id % 2 == 1);
    }
    // The 12 odd-numbered cases fail and the 12 even ones pass, so panics in some workers do not
    // stop the others.
    EXPECT_EQ(failed, count / 2);
}

}  // namespace
}  // namespace runner
