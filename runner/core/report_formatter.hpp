// The events of a listing and a run, as every report format receives them, in slot
// order. Each operation does nothing by default, so that a format overrides only
// the events it shows; every one returns the status of its writes, and none decides
// whether the run passed: the run does (RunState::run_passed).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include <runner/base/io_error.hpp>
#include <runner/core/run_state.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

// One iteration of a repeated run, numbered from 1.
struct Iteration {
    std::uint64_t index = 1;
    std::optional<std::uint64_t> total{};  // none: until one fails
    std::optional<std::uint64_t> shuffle_seed{};
};

class ReportFormatter {
  public:
    ReportFormatter() = default;
    ReportFormatter(const ReportFormatter&) = delete;
    ReportFormatter& operator=(const ReportFormatter&) = delete;
    virtual ~ReportFormatter() = default;

    virtual IoStatus on_discovery_start() { return {}; }
    // kind_label is "test" or "benchmark".
    virtual IoStatus on_test_discovered(const TestDescriptor& /*desc*/,
                                        std::string_view /*kind_label*/) {
        return {};
    }
    virtual IoStatus on_discovery_finish(const ListingCounts& /*counts*/) { return {}; }
    virtual IoStatus on_run_start(std::uint64_t /*count*/,
                                  std::optional<std::uint64_t> /*shuffle_seed*/) {
        return {};
    }
    virtual IoStatus on_test_start(const TestDescriptor& /*desc*/) { return {}; }
    virtual IoStatus on_timeout(const TestDescriptor& /*desc*/) { return {}; }
    // Called before the state counts this result; state.attempts and state.records
    // hold its earlier attempts and its failure records meanwhile.
    virtual IoStatus on_result(const TestDescriptor& /*desc*/, const TestOutcome& /*outcome*/,
                               std::optional<std::chrono::nanoseconds> /*exec_time*/,
                               std::string_view /*output*/, const RunState& /*state*/) {
        return {};
    }
    virtual IoStatus on_run_finish(const RunState& /*state*/) { return {}; }
    virtual IoStatus on_merged_doctests_times(double /*total_seconds*/,
                                              double /*compilation_seconds*/) {
        return {};
    }

    // A repeated run: each iteration's run between its start and finish, then the end
    // of them all, also when an event ends the run early.
    virtual IoStatus on_iteration_start(const Iteration& /*iteration*/) { return {}; }
    virtual IoStatus on_iteration_finish(const Iteration& /*iteration*/, bool /*passed*/) {
        return {};
    }
    virtual IoStatus on_iterations_finish() { return {}; }
};

}  // namespace runner

// Declares, in a class derived from ReportFormatter, every operation as an override.
#define RUNNER_REPORT_FORMATTER_OPERATIONS                                                         \
    IoStatus on_discovery_start() override;                                                        \
    IoStatus on_test_discovered(const TestDescriptor& desc, std::string_view kind_label) override; \
    IoStatus on_discovery_finish(const ListingCounts& counts) override;                            \
    IoStatus on_run_start(std::uint64_t count, std::optional<std::uint64_t> shuffle_seed)          \
        override;                                                                                  \
    IoStatus on_test_start(const TestDescriptor& desc) override;                                   \
    IoStatus on_timeout(const TestDescriptor& desc) override;                                      \
    IoStatus on_result(const TestDescriptor& desc, const TestOutcome& outcome,                     \
                       std::optional<std::chrono::nanoseconds> exec_time, std::string_view output, \
                       const RunState& state) override;                                            \
    IoStatus on_run_finish(const RunState& state) override;                                        \
    IoStatus on_merged_doctests_times(double total_seconds, double compilation_seconds) override
