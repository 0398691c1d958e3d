// The operations every report format implements, in slot order.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "execution/io_error.hpp"
#include "run/run_state.hpp"
#include "run/test_types.hpp"

namespace runner {

// The events that every report format receives. A listing sends discovery start, one discovered
// case per selected case, then discovery finish. Every operation returns the I/O status of its
// writes.
class ReportFormatter {
public:
    // Formatters are owned as std::unique_ptr<ReportFormatter>, so deleting one through the base
    // needs this virtual destructor.
    virtual ~ReportFormatter() = default;

    // Comes before any on_test_discovered of the listing.
    virtual IoStatus on_discovery_start() = 0;
    // kind_label is "test" or "benchmark".
    virtual IoStatus on_test_discovered(const TestDescriptor& desc, std::string_view kind_label) = 0;
    // Receives the counts of tests, benchmarks and ignored cases, and the listing's log writer
    // when a log file was given.
    virtual IoStatus on_discovery_finish(const ListingCounts& counts) = 0;
    // count is the number of cases the run announces, and shuffle_seed is the seed when one is
    // passed.
    virtual IoStatus on_run_start(std::uint64_t count, std::optional<std::uint64_t> shuffle_seed) = 0;
    // Marks a case as begun, before its result arrives.
    virtual IoStatus on_test_start(const TestDescriptor& desc) = 0;
    // Signals that the case has run past its long-running limit, which RunSeams sets at 60 seconds
    // by default.
    virtual IoStatus on_timeout(const TestDescriptor& desc) = 0;
    // Called before the state counts this result.
    virtual IoStatus on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                               std::optional<std::chrono::nanoseconds> exec_time,
                               std::string_view output, const RunState& state) = 0;
    // The success flag: true exactly when state.failed is 0.
    virtual IoResult<bool> on_run_finish(const RunState& state) = 0;
    // The two times are in seconds, as doubles.
    virtual IoStatus on_merged_doctests_times(double total_seconds, double compilation_seconds) = 0;
};

}  // namespace runner

// Declares, in a class derived from ReportFormatter, every operation as an override.
#define RUNNER_REPORT_FORMATTER_OPERATIONS                                                       \
    IoStatus on_discovery_start() override;                                                      \
    IoStatus on_test_discovered(const TestDescriptor& desc, std::string_view kind_label) override; \
    IoStatus on_discovery_finish(const ListingCounts& counts) override;                          \
    IoStatus on_run_start(std::uint64_t count, std::optional<std::uint64_t> shuffle_seed) override; \
    IoStatus on_test_start(const TestDescriptor& desc) override;                                 \
    IoStatus on_timeout(const TestDescriptor& desc) override;                                    \
    IoStatus on_result(const TestDescriptor& desc, const TestOutcome& outcome,                   \
                       std::optional<std::chrono::nanoseconds> exec_time, std::string_view output, \
                       const RunState& state) override;                                          \
    IoResult<bool> on_run_finish(const RunState& state) override;                                \
    IoStatus on_merged_doctests_times(double total_seconds, double compilation_seconds) override
