/*
 * Checks attempts_note against rows of outcome, failed-attempt count and retry limit. With no
 * failed attempts the note is empty. A pass names its attempt (failed + 1) out of retries + 1, and
 * a failure gives failed + 1 attempts.
 */
#include <runner/core/attempt_forms.hpp>

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(AttemptsNote, NamesTheAttemptThatPassedOrHowManyFailed) {
    struct Row {
        TestOutcome outcome;
        std::size_t failed_attempts;
        std::uint32_t retries;
        std::string note;
    };
    // The last row uses the largest uint32 retry count; its total 4294967296 shows retries + 1
    // does not wrap to 0.
    const Row rows[] = {
        {TestOutcome::ok(), 0, 2, ""},
        {TestOutcome::failed(), 0, 2, ""},
        {TestOutcome::ok(), 1, 2, " (flaky: passed on attempt 2 of 3)"},
        {TestOutcome::ok(), 2, 2, " (flaky: passed on attempt 3 of 3)"},
        {TestOutcome::failed(), 2, 2, " after 3 attempts"},
        {TestOutcome::failed_with_message("x"), 1, 1, " after 2 attempts"},
        {TestOutcome::time_limit_exceeded(), 1, 1, " after 2 attempts"},
        {TestOutcome::ok(), 1, 4294967295u, " (flaky: passed on attempt 2 of 4294967296)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(attempts_note(row.outcome, row.failed_attempts, row.retries), row.note)
            << row.note;
}

}  // namespace
}  // namespace runner
