// How a case ended, judged against what its descriptor expected.
#pragma once

#include <chrono>
#include <optional>

#include <runner/base/failure_record.hpp>
#include <runner/core/run_options.hpp>
#include <runner/core/test_types.hpp>
#include <runner/execution/abort_payload.hpp>

namespace runner {

// The outcome of a case from its abort payload (none when it completed) and, when
// the options ask for it, its execution time against the critical threshold. With
// `records` (the case's failures so far), the failure this adds is listed there, and
// an abort that was expected leaves no failure listed.
TestOutcome classify_outcome(const TestDescriptor& desc, const std::optional<AbortPayload>& payload,
                             const std::optional<TimeOptions>& time_options,
                             std::optional<std::chrono::nanoseconds> exec_time,
                             FailureRecords* records = nullptr);

// The record of a case that ran past the critical threshold: "time limit exceeded",
// as the reports say it.
FailureRecord time_limit_record();

// Whether an execution time fails a case that passed otherwise: the options ask for
// it, and the time reaches the critical threshold of the case's kind.
bool exceeds_time_limit(const TestDescriptor& desc, const std::optional<TimeOptions>& time_options,
                        std::optional<std::chrono::nanoseconds> exec_time);

}  // namespace runner
