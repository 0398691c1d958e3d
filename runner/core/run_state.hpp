// The counters and lists of a run or a listing, read by every report format.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <runner/core/completed_test.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

// A delivered case with what it printed.
struct CaseOutput {
    TestDescriptor desc;
    std::string output;
    // The message of a case that failed with one.
    std::optional<std::string> failure_message{};
    // The failed attempts before the last, oldest first, when the case ran again.
    std::vector<FailedAttempt> earlier_attempts{};
};

inline const FailureRecords no_records{};

struct RunState {
    // The cases of one outcome, in arrival order.
    using Entries = std::vector<CaseOutput>;

    std::uint64_t total = 0;
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
    // Every case shown as ignored: those ignored by their declaration, and the ones
    // counted again in skipped (the case skipped itself) and not_run (never started).
    std::uint64_t ignored = 0;
    std::uint64_t skipped = 0;
    std::uint64_t not_run = 0;
    std::uint64_t measured = 0;
    std::uint64_t filtered_out = 0;
    std::optional<std::chrono::nanoseconds> exec_time;
    Entries successes;  // kept only when show_output: no report reads them otherwise
    Entries failures;
    Entries ignores;
    Entries time_failures;
    // Cases that passed after failing, each with its failed attempts and no output of
    // its own.
    Entries flaky_cases;
    bool show_output = false;
    // How many more times a failed case runs; 0 leaves every report as without retries.
    std::uint32_t retries = 0;
    std::uint64_t flaky = 0;
    // The failed attempts of the result being reported, and its failure records, read
    // while on_result runs.
    std::span<const FailedAttempt> attempts;
    const FailureRecords* records = &no_records;

    // The run passed: no case failed. The run's exit status and every report's verdict.
    bool run_passed() const { return failed == 0; }

    // Counts a delivered result of the case that desc describes; the output moves into
    // the matching list.
    void count(const TestDescriptor& desc, CompletedTest&& result);
};

struct ListingCounts {
    std::uint64_t tests = 0;
    std::uint64_t benchmarks = 0;
    std::uint64_t ignored = 0;
};

}  // namespace runner
