/*
 * Judges how a case ended. by_expectation compares the abort payload with the descriptor's panic
 * expectation. classify_outcome then keeps the case's failure list in step with that outcome and
 * fails an otherwise passing case that ran too long. The time check comes last, so it can only
 * turn ok into time_limit_exceeded.
 */
#include <runner/execution/classify_outcome.hpp>

#include <string>

#include <runner/base/debug_text.hpp>
#include <runner/execution/failure_report.hpp>

namespace runner {
namespace {

using Expect = PanicExpectation::Kind;

// Without an expected abort, any payload fails. With one, no payload fails and names the
// declaration's place. A bare expectation accepts any payload; one with a message needs a text
// payload that contains it.
TestOutcome by_expectation(const TestDescriptor& desc, const std::optional<AbortPayload>& payload) {
    const PanicExpectation& expectation = desc.panic_expectation;
    if (expectation.kind == Expect::not_expected)
        return payload ? TestOutcome::failed() : TestOutcome::ok();
    if (!payload) {
        std::string message = "test did not panic as expected";
        // The place is added only when the source file is known, as in ' at t.cpp:12:5'.
        if (!desc.source_file.empty()) {
            message.append(" at ").append(desc.source_file);
            message.append(":").append(std::to_string(desc.start_line));
            message.append(":").append(std::to_string(desc.start_col));
        }
        return TestOutcome::failed_with_message(std::move(message));
    }
    if (expectation.kind == Expect::expected)
        return TestOutcome::ok();
    if (!payload->is_text()) {
        return TestOutcome::failed_with_message(
            "expected panic with string value,\n found non-string value: `" + payload->type_name() +
            "`\n     expected substring: " + debug_text(expectation.message));
    }
    // An empty expected message is found in any text, so it accepts every text payload.
    if (payload->text().find(expectation.message) != std::string::npos)
        return TestOutcome::ok();
    return TestOutcome::failed_with_message(
        "panic did not contain expected string\n      panic message: " +
        debug_text(payload->text()) + "\n expected substring: " + debug_text(expectation.message));
}

// A case that had to abort and did not, at its declaration.
FailureRecord no_abort_record(const TestDescriptor& desc, const std::string& message) {
    // The record points at the case's declaration, since no abort happened to give a place.
    FailureRecord record = failure_of(FailureRecord::Kind::no_abort);
    record.file = desc.source_file;
    record.line = desc.start_line;
    record.column = desc.start_col;
    record.text = message;
    return record;
}

}  // namespace

TestOutcome classify_outcome(const TestDescriptor& desc, const std::optional<AbortPayload>& payload,
                             const std::optional<TimeOptions>& time_options,
                             std::optional<std::chrono::nanoseconds> exec_time,
                             FailureRecords* records) {
    TestOutcome outcome = by_expectation(desc, payload);
    if (records != nullptr) {
        if (outcome.kind() == TestOutcome::Kind::ok && !records->empty())
            *records = {};  // the abort the case had to raise
        else if (outcome.kind() == TestOutcome::Kind::failed_with_message && !payload)
            records->add(no_abort_record(desc, outcome.message()));
    }
    // Only an ok outcome is checked against the time, so a failure keeps its own outcome however
    // long the case ran.
    if (outcome.kind() == TestOutcome::Kind::ok &&
        exceeds_time_limit(desc, time_options, exec_time)) {
        if (records != nullptr)
            records->add(time_limit_record());
        return TestOutcome::time_limit_exceeded();
    }
    return outcome;
}

FailureRecord time_limit_record() {
    return failure_of(FailureRecord::Kind::time_limit, "time limit exceeded");
}

bool exceeds_time_limit(const TestDescriptor& desc, const std::optional<TimeOptions>& time_options,
                        std::optional<std::chrono::nanoseconds> exec_time) {
    // Every part must be present, and the bound is inclusive: with a critical threshold of 500 ms,
    // a case taking exactly 500 ms fails.
    return time_options && time_options->error_on_excess && exec_time &&
           *exec_time >= time_options->thresholds_for(desc.kind).critical;
}

}  // namespace runner
