// The counters and lists of a run or a listing, read by every report format.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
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
};

struct RunState {
    // The cases of one outcome, in arrival order.
    using Entries = std::vector<CaseOutput>;

    std::uint64_t total = 0;
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
    std::uint64_t ignored = 0;
    std::uint64_t measured = 0;
    std::uint64_t filtered_out = 0;
    std::optional<std::chrono::nanoseconds> exec_time;
    Entries successes;  // kept only when show_output: no report reads them otherwise
    Entries failures;
    Entries ignores;
    Entries time_failures;
    bool show_output = false;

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
