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
    // The cases of one outcome and their outputs, in arrival order.
    using Entries = std::vector<std::pair<TestDescriptor, std::string>>;

    std::uint64_t total = 0;
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
    std::uint64_t ignored = 0;
    std::uint64_t measured = 0;
    std::uint64_t filtered_out = 0;
    std::optional<std::chrono::nanoseconds> exec_time;
    Entries successes;
    Entries failures;
    Entries ignores;
    Entries time_failures;
    bool show_output = false;
    std::optional<LogFile> log_writer;

    // Counts a delivered result; the output moves into the matching list, except a
    // passing case's when show_output is off: its entry keeps an empty output.
    void count(CompletedTest&& result);

    // The list that keeps the results of an outcome; none keeps benchmarks.
    const Entries* entries_for(TestOutcome::Kind kind) const { return entries_in(*this, kind); }

    // For a state and a const state alike.
    template <typename State>
    static auto entries_in(State& state, TestOutcome::Kind kind) -> decltype(&state.successes) {
        switch (kind) {
            case TestOutcome::Kind::ok:
                return &state.successes;
            case TestOutcome::Kind::failed:
            case TestOutcome::Kind::failed_with_message:
                return &state.failures;
            case TestOutcome::Kind::ignored:
                return &state.ignores;
            case TestOutcome::Kind::time_limit_exceeded:
                return &state.time_failures;
            case TestOutcome::Kind::bench:
                break;
        }
        return nullptr;
    }
};

struct ListingCounts {
    std::uint64_t tests = 0;
    std::uint64_t benchmarks = 0;
    std::uint64_t ignored = 0;
    std::optional<LogFile> log_writer;
};

}  // namespace runner
