// What a case lists as its failures on a thread of this process: one record per
// failure with its exact parts, in order, bounded, from the threads it starts too.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <runner/execution/assertions.hpp>
#include "execution/case_helpers.hpp"

namespace runner {
namespace {

using testing::make_case;
using testing::run_case;
using RK = FailureRecord::Kind;

// The parts a record must hold beside its place and thread.
struct Expected {
    // The kind the record must carry. Rows give an empty string for any part the failure does not
    // have.
    RK kind;
    std::string expression;
    std::string left;
    std::string right;
    std::string tolerance;
    std::string difference;
    std::string message;
    // Info lines, in the order they were added while in scope.
    std::vector<std::string> info;
    // The whole report body as printed below the header line.
    std::string text;
};

// Compares every part except file, line, column and thread. Callers check those themselves, since
// they depend on where the failure came from.
void expect_parts(const FailureRecord& record, const Expected& expected) {
    EXPECT_EQ(record.kind, expected.kind);
    EXPECT_EQ(record.expression, expected.expression);
    EXPECT_EQ(record.left, expected.left);
    EXPECT_EQ(record.right, expected.right);
    EXPECT_EQ(record.tolerance, expected.tolerance);
    EXPECT_EQ(record.difference, expected.difference);
    EXPECT_EQ(record.message, expected.message);
    EXPECT_EQ(record.info, expected.info);
    EXPECT_EQ(record.text, expected.text);
}

// A record with a report says the report's place and text, as printed.
void expect_as_reported(const FailureRecord& record, const std::string& output) {
    // Rebuilds the report from "panicked at" onward and searches for it as a substring, because
    // the printed line starts with the thread's name and id.
    const std::string header = "panicked at " + record.file + ":" + std::to_string(record.line) +
                               ":" + std::to_string(record.column) + ":\n" + record.text + "\n";
    EXPECT_NE(output.find(header), std::string::npos) << header << "\nin:\n" << output;
}

// With a placeholder, RUNNER_INFO formats its argument into it; without one the argument still
// shows, as "col 2". Both info lines follow left and right in the check's text.
TestFnResult check_eq() {
    RUNNER_INFO("row {}", 1);
    RUNNER_INFO("col", 2);
    CHECK_EQ(1, 2, "rows {}", 3);
    return {};
}
// A comparison inside REQUIRE is split up, so the record gets left 2 and right 3.
TestFnResult require_decomposed() {
    const int rows = 2;
    REQUIRE(rows == 3);
    return {};
}
// A plain condition has no sides. The formatted message follows the expression in the text.
TestFnResult require_condition() {
    const bool ready = false;
    REQUIRE(ready, "still {}", "loading");
    return {};
}
// |1.0 - 1.5| = 0.5 is more than 0.25. The record keeps the tolerance and the difference as they
// are printed.
TestFnResult check_near() {
    CHECK_NEAR(1.0, 1.5, 0.25);
    return {};
}
// The expression that threw nothing becomes the record's expression, as written.
TestFnResult require_throws() {
    REQUIRE_THROWS((void)0);
    return {};
}
// panic does not return, so no return statement follows it. The info in scope is appended to its
// text.
TestFnResult panics() {
    RUNNER_INFO("in scope");
    panic("boom");
}
// An exception that escapes the body is recorded with its message as both message and text.
TestFnResult throws() {
    throw std::runtime_error("broken");
}
// A returned failure is recorded as the panic kind, carrying the returned text.
TestFnResult returns_failure() {
    return TestFailure{"bad result"};
}
// A skip is recorded with kind skip but prints no report.
TestFnResult skips() {
    SKIP("no display {}", 0);
    return {};
}

TEST(FailureRecords, EachKindOfFailureHasItsParts) {
    const struct Row {
        const char* name;
        TestFnResult (*body)();
        Expected expected;
        bool reported;  // a report was printed for it
    } rows[] = {
        {"check_eq",
         check_eq,
         {RK::check,
          "",
          "1",
          "2",
          "",
          "",
          "rows 3",
          {"row 1", "col 2"},
          "assertion `left == right` failed: rows 3\n  left: 1\n right: 2\n  info: row 1\n  info: "
          "col 2"},
         true},
        {"require_decomposed",
         require_decomposed,
         {RK::require,
          "rows == 3",
          "2",
          "3",
          "",
          "",
          "",
          {},
          "assertion failed: rows == 3\n  left: 2\n right: 3"},
         true},
        {"require_condition",
         require_condition,
         {RK::require,
          "ready",
          "",
          "",
          "",
          "",
          "still loading",
          {},
          "assertion failed: ready: still loading"},
         true},
        {"check_near",
         check_near,
         {RK::check,
          "",
          "1",
          "1.5",
          "0.25",
          "0.5",
          "",
          {},
          "assertion `|left - right| <= tolerance` failed\n      left: 1\n     right: 1.5\n "
          "tolerance: 0.25\ndifference: 0.5"},
         true},
        {"require_throws",
         require_throws,
         {RK::require,
          "(void)0",
          "",
          "",
          "",
          "",
          "",
          {},
          "expected `(void)0` to throw, but it threw nothing"},
         true},
        {"panics",
         panics,
         {RK::panic, "", "", "", "", "", "boom", {"in scope"}, "boom\n  info: in scope"},
         true},
        {"throws", throws, {RK::exception, "", "", "", "", "", "broken", {}, "broken"}, true},
        {"returns_failure",
         returns_failure,
         {RK::panic, "", "", "", "", "", "bad result", {}, "bad result"},
         true},
        {"skips", skips, {RK::skip, "", "", "", "", "", "no display 0", {}, "no display 0"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The record's thread must equal the case's name, so the case runs under that name.
        const CompletedTest result = run_case(make_case(row.name, row.body));
        // Exactly one record per failure; the captured output is shown if the count is off.
        ASSERT_EQ(result.failures.kept.size(), 1u) << result.output;
        EXPECT_EQ(result.failures.dropped, 0u);
        const FailureRecord& record = result.failures.kept.front();
        expect_parts(record, row.expected);
        EXPECT_EQ(record.thread, row.name);
        if (row.reported)
            expect_as_reported(record, result.output);
        // Comparing function pointers picks out the two rows whose failure has no call site of its
        // own.
        if (row.body == throws || row.body == returns_failure) {
            // At the case's declaration: nothing else knows where it came from.
            EXPECT_EQ(record.file, "tests/execution/cases.cpp");
            EXPECT_EQ(record.line, 21u);
            EXPECT_EQ(record.column, 4u);
        } else {
            // Every other failure carries the site of its macro or panic call in this file.
            EXPECT_EQ(record.file, __FILE__);
            EXPECT_GT(record.line, 0u);
            EXPECT_GT(record.column, 0u);
        }
    }
}

TEST(FailureRecords, APassingCaseListsNothingAndAnExpectedAbortIsNoFailure) {
    // A case that returns normally lists no record at all.
    EXPECT_TRUE(run_case(make_case("passes", [] { return TestFnResult{}; })).failures.empty());
    TestCase expected = make_case("aborts", panics);
    // The same aborting body, marked as expected to abort, passes and lists nothing.
    expected.desc.panic_expectation = PanicExpectation::expected();
    const CompletedTest aborted = run_case(expected);
    EXPECT_EQ(aborted.outcome.kind(), TestOutcome::Kind::ok);
    EXPECT_TRUE(aborted.failures.empty());
}

TEST(FailureRecords, ACaseThatHadToAbortAndDidNotIsListedAtItsDeclaration) {
    TestCase test = make_case("no_abort", [] { return TestFnResult{}; });
    test.desc.panic_expectation = PanicExpectation::expected();
    const CompletedTest result = run_case(test);
    ASSERT_EQ(result.failures.kept.size(), 1u);
    const FailureRecord& record = result.failures.kept.front();
    EXPECT_EQ(record.kind, RK::no_abort);
    EXPECT_EQ(record.text, result.outcome.message());
    // 21:4 is the declaration site make_case sets, and the outcome message names the same site.
    EXPECT_EQ(record.text, "test did not panic as expected at tests/execution/cases.cpp:21:4");
    EXPECT_EQ(std::tie(record.file, record.line, record.column),
              std::make_tuple(std::string("tests/execution/cases.cpp"), 21u, 4u));
}

TEST(FailureRecords, ATimeOverTheLimitIsListedAsTheReportsSayIt) {
    using namespace std::chrono_literals;
    RunOptions options;
    options.time_options = TimeOptions{};
    options.time_options->error_on_excess = true;
    // Both values of the pair are below the 20 ms the body sleeps, so the time is over the limit
    // whichever one is critical.
    options.time_options->unit_threshold = {1ms, 10ms};
    const CompletedTest result = run_case(make_case("slow",
                                                    [] {
                                                        std::this_thread::sleep_for(20ms);
                                                        return TestFnResult{};
                                                    }),
                                          options);
    EXPECT_EQ(result.outcome.kind(), TestOutcome::Kind::time_limit_exceeded);
    ASSERT_EQ(result.failures.kept.size(), 1u);
    EXPECT_EQ(result.failures.kept[0].kind, RK::time_limit);
    EXPECT_EQ(result.failures.kept[0].text, "time limit exceeded");
}

TEST(FailureRecords, TheFailuresComeInOrderTheFatalOneLast) {
    const CompletedTest result = run_case(make_case("ordered", [] {
        // CHECK_EQ records a failure and continues, while REQUIRE_EQ records one and ends the
        // case, so the fourth check adds nothing.
        CHECK_EQ(1, 10);
        CHECK_EQ(2, 20);
        REQUIRE_EQ(3, 30);
        CHECK_EQ(4, 40);  // never reached
        return TestFnResult{};
    }));
    // Expects three records: two checks, then the fatal require, with left values 1, 2 and 3.
    ASSERT_EQ(result.failures.kept.size(), 3u);
    const RK kinds[] = {RK::check, RK::check, RK::require};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.failures.kept[i].kind, kinds[i]);
        EXPECT_EQ(result.failures.kept[i].left, std::to_string(i + 1));
        expect_as_reported(result.failures.kept[i], result.output);
    }
    // Lines rise with the calls, which shows the records are in call order.
    EXPECT_LT(result.failures.kept[0].line, result.failures.kept[1].line);
    // The outcome still follows the first non-fatal failure alone.
    EXPECT_EQ(result.outcome.message(), result.failures.kept[0].text);
}

TEST(FailureRecords, AMillionFailingChecksKeepTheFirstInFullAndCountTheRest) {
    constexpr int checks = 1'000'000;
    // Timed around the whole run, including starting and joining the case.
    const auto start = std::chrono::steady_clock::now();
    const CompletedTest result = run_case(make_case("many", [] {
        for (int i = 0; i < checks; ++i)
            CHECK_EQ(i, -1);
        return TestFnResult{};
    }));
    const auto took = std::chrono::steady_clock::now() - start;
    // Only the first limit records are kept. Since i starts at 0, the last kept record has left
    // equal to limit - 1, and all the rest are counted as dropped.
    ASSERT_EQ(result.failures.kept.size(), FailureRecords::limit);
    EXPECT_EQ(result.failures.dropped, checks - FailureRecords::limit);
    EXPECT_EQ(result.failures.kept.back().left, std::to_string(FailureRecords::limit - 1));
    // A generous bound on a loaded machine: a record costs no more than its report.
    EXPECT_LT(took, std::chrono::seconds(60));
}

TEST(FailureRecords, AFailureOnAThreadTheCaseStartedIsListedWithThatThreadsName) {
    const CompletedTest result = run_case(make_case("starts_thread", [] {
        // The helper thread has no name, so its record and report say <unnamed>. It is joined
        // before the body returns.
        std::thread helper([] { REQUIRE_EQ(5, 6, "on the helper"); });
        helper.join();
        return TestFnResult{};
    }));
    ASSERT_EQ(result.failures.kept.size(), 1u) << result.output;
    const FailureRecord& record = result.failures.kept.front();
    EXPECT_EQ(record.kind, RK::require);
    EXPECT_EQ(record.message, "on the helper");
    EXPECT_EQ(record.thread, "<unnamed>");
    expect_as_reported(record, result.output);
    // The helper's failure also decides the outcome's message.
    EXPECT_EQ(result.outcome.message(), record.text);
}

}  // namespace
}  // namespace runner
