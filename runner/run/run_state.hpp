// The counters and lists of a run or a listing, read by every report format.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reports/log_file.hpp"
#include "run/test_types.hpp"

namespace runner {

struct RunState {
    std::uint64_t total = 0;
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
    std::uint64_t ignored = 0;
    std::uint64_t measured = 0;
    std::uint64_t filtered_out = 0;
    std::optional<std::chrono::nanoseconds> exec_time;
    std::vector<std::pair<TestDescriptor, std::string>> successes;
    std::vector<std::pair<TestDescriptor, std::string>> failures;
    std::vector<std::pair<TestDescriptor, std::string>> ignores;
    std::vector<std::pair<TestDescriptor, std::string>> time_failures;
    bool show_output = false;
    std::optional<LogFile> log_writer;

    // Counts a delivered result; the output moves into the matching list.
    void count(CompletedTest&& result);
};

struct ListingCounts {
    std::uint64_t tests = 0;
    std::uint64_t benchmarks = 0;
    std::uint64_t ignored = 0;
    std::optional<LogFile> log_writer;
};

}  // namespace runner
