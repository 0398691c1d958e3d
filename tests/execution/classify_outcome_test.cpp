/*
 * Checks classify_outcome, which turns a case's descriptor, the payload of any abort, the time
 * options and the measured time into a TestOutcome. One table covers each pairing of panic
 * expectation and payload, including the exact messages on a mismatch. Another table covers when
 * the time limit applies. The tests call classify_outcome directly with hand-made descriptors, so
 * no case runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include <runner/execution/classify_outcome.hpp>

namespace runner {
namespace {

using namespace std::chrono_literals;
using Kind = TestOutcome::Kind;

// Places the case at src/a.cpp:12:4 as a unit case, and the missing-abort messages point there.
// Passing an empty source_file drops the location.
TestDescriptor described(PanicExpectation expectation, std::string source_file = "src/a.cpp") {
    TestDescriptor desc;
    desc.name = "case";
    desc.source_file = std::move(source_file);
    desc.start_line = 12;
    desc.start_col = 4;
    desc.panic_expectation = std::move(expectation);
    desc.kind = TestKind::unit;
    return desc;
}

// One classification case. Its message is compared only when kind is failed_with_message.
struct Row {
    const char* what;
    PanicExpectation expectation;
    std::optional<AbortPayload> payload;
    Kind kind;
    std::string message;  // of failed_with_message
};

TEST(ClassifyOutcome, ByExpectationAndPayload) {
    // The quotes in this text come back escaped in the mismatch messages below.
    const auto expected_text = PanicExpectation::expected_with_message("out of \"range\"");
    // A plain expectation accepts any abort, text or not. A text expectation needs a text payload
    // that contains the text, and a case that completes instead is reported at its declaration.
    const Row rows[] = {
        {"completes", PanicExpectation::not_expected(), std::nullopt, Kind::ok, ""},
        {"aborts", PanicExpectation::not_expected(), AbortPayload::text("boom"), Kind::failed, ""},
        {"aborts with a non-text", PanicExpectation::not_expected(), AbortPayload::non_text("int"),
         Kind::failed, ""},
        {"expected, aborts", PanicExpectation::expected(), AbortPayload::text("boom"), Kind::ok,
         ""},
        {"expected, aborts with a non-text", PanicExpectation::expected(),
         AbortPayload::non_text("int"), Kind::ok, ""},
        {"expected text, contained", expected_text, AbortPayload::text("index out of \"range\": 7"),
         Kind::ok, ""},
        {"expected text, equal", expected_text, AbortPayload::text("out of \"range\""), Kind::ok,
         ""},
        {"expected text, missing", expected_text, AbortPayload::text("index\tfine"),
         Kind::failed_with_message,
         "panic did not contain expected string\n"
         "      panic message: \"index\\tfine\"\n"
         " expected substring: \"out of \\\"range\\\"\""},
        {"expected text, non-text", expected_text,
         AbortPayload::non_text("std::vector<int, std::allocator<int> >"),
         Kind::failed_with_message,
         "expected panic with string value,\n"
         " found non-string value: `std::vector<int, std::allocator<int> >`\n"
         "     expected substring: \"out of \\\"range\\\"\""},
        {"expected, completes", PanicExpectation::expected(), std::nullopt,
         Kind::failed_with_message, "test did not panic as expected at src/a.cpp:12:4"},
        {"expected text, completes", expected_text, std::nullopt, Kind::failed_with_message,
         "test did not panic as expected at src/a.cpp:12:4"},
        {"empty expected text matches any text", PanicExpectation::expected_with_message(""),
         AbortPayload::text(""), Kind::ok, ""},
    };
    for (const Row& row : rows) {
        // Passes no time options and no time, so only the expectation and the payload decide.
        const TestOutcome outcome =
            classify_outcome(described(row.expectation), row.payload, std::nullopt, std::nullopt);
        EXPECT_EQ(outcome.kind(), row.kind) << row.what;
        if (row.kind == Kind::failed_with_message) {
            EXPECT_EQ(outcome.message(), row.message) << row.what;
        }
    }
}

TEST(ClassifyOutcome, MissingAbortWithoutSourceFileNamesNoLocation) {
    const TestOutcome outcome = classify_outcome(described(PanicExpectation::expected(), ""),
                                                 std::nullopt, std::nullopt, std::nullopt);
    // With no source file the message ends after "as expected".
    EXPECT_EQ(outcome.message(), "test did not panic as expected");
}

TEST(ClassifyOutcome, TimeLimitAppliesOnlyToPassingCasesWithErrorOnExcess) {
    // error_on_excess alone turns a time at or over the critical threshold into a failure; the
    // thresholds keep their defaults.
    TimeOptions strict;
    strict.error_on_excess = true;  // unit: critical at 100 ms
    TimeOptions lenient = strict;
    lenient.error_on_excess = false;
    const auto passing = described(PanicExpectation::not_expected());
    const auto failing = AbortPayload::text("boom");

    struct TimeRow {
        const char* what;
        std::optional<TimeOptions> options;
        std::optional<AbortPayload> payload;
        std::optional<std::chrono::nanoseconds> time;
        Kind kind;
    };
    // Exactly 100 ms already counts as exceeded while one nanosecond less passes, so the boundary
    // is inclusive. A case that already failed keeps its kind even at 2 s.
    const TimeRow rows[] = {
        {"below critical", strict, std::nullopt, 99'999'999ns, Kind::ok},
        {"exactly critical", strict, std::nullopt, 100ms, Kind::time_limit_exceeded},
        {"above critical", strict, std::nullopt, 2s, Kind::time_limit_exceeded},
        {"no error on excess", lenient, std::nullopt, 2s, Kind::ok},
        {"no time options", std::nullopt, std::nullopt, 2s, Kind::ok},
        {"no time measured", strict, std::nullopt, std::nullopt, Kind::ok},
        {"already failed", strict, failing, 2s, Kind::failed},
    };
    for (const TimeRow& row : rows)
        EXPECT_EQ(classify_outcome(passing, row.payload, row.options, row.time).kind(), row.kind)
            << row.what;

    // The critical threshold is the case kind's; unknown cases use 120 s.
    auto integration = passing;
    // For integration cases the critical threshold is 1 s: 1 s exceeds and 999 ms passes.
    integration.kind = TestKind::integration;
    EXPECT_EQ(classify_outcome(integration, std::nullopt, strict, 1s).kind(),
              Kind::time_limit_exceeded);
    EXPECT_EQ(classify_outcome(integration, std::nullopt, strict, 999ms).kind(), Kind::ok);
    auto unknown = passing;
    // The same inclusive boundary holds here: 119 s passes and 120 s exceeds.
    unknown.kind = TestKind::unknown;
    EXPECT_EQ(classify_outcome(unknown, std::nullopt, strict, 119s).kind(), Kind::ok);
    EXPECT_EQ(classify_outcome(unknown, std::nullopt, strict, 120s).kind(),
              Kind::time_limit_exceeded);
}

}  // namespace
}  // namespace runner
