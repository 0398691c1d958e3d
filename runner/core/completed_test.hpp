// The result of one case as its worker hands it to the main thread. Apart from the
// case types, so that a test file, which never sees a result, does not pay for <chrono>.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <runner/base/failure_record.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

// An attempt of a case that failed and ran again.
struct FailedAttempt {
    TestOutcome outcome = TestOutcome::failed();
    std::optional<std::chrono::nanoseconds> exec_time;
    std::string output;
    FailureRecords failures{};
};

// One result, sent from a worker to the main thread. The case's descriptor stays
// with the run, which knows it by the id.
struct CompletedTest {
    std::uint64_t id = 0;
    TestOutcome outcome = TestOutcome::ok();
    std::optional<std::chrono::nanoseconds> exec_time;
    std::string output;  // captured bytes, in write order; not necessarily UTF-8
    // The attempts before this one, oldest first, when a failed case ran again.
    std::vector<FailedAttempt> earlier_attempts{};
    // What the case recorded as failures, first first (a skip included).
    FailureRecords failures{};
};

}  // namespace runner
