// The JUnit XML document: the declaration when the run starts, the rest in one piece
// when it finishes. Until then it notes where the run state keeps each case and its
// output, so that no output is held twice.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "console/output_sink.hpp"
#include "run/report_formatter.hpp"

namespace runner {

class JunitReport final : public ReportFormatter {
  public:
    explicit JunitReport(OutputSink& out) : out_(out) {}

    // A listing never uses this report; these write nothing.
    IoStatus on_discovery_start() override { return {}; }
    IoStatus on_test_discovered(const TestDescriptor&, std::string_view) override { return {}; }
    IoStatus on_discovery_finish(const ListingCounts&) override { return {}; }

    IoStatus on_run_start(std::uint64_t count, std::optional<std::uint64_t> shuffle_seed) override;
    IoStatus on_test_start(const TestDescriptor&) override { return {}; }
    IoStatus on_timeout(const TestDescriptor&) override { return {}; }
    IoStatus on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                       std::optional<std::chrono::nanoseconds> exec_time, std::string_view output,
                       const RunState& state) override;
    IoResult<bool> on_run_finish(const RunState& state) override;
    IoStatus on_merged_doctests_times(double total_seconds, double compilation_seconds) override;

  private:
    struct PendingResult {
        TestOutcome outcome;
        std::chrono::nanoseconds duration;
        // The state's entry of the case: filled right after on_result.
        const RunState::Entries* entries;
        std::size_t index;
        // Only for a benchmark, of which the state keeps no entry; apart, so that
        // the entries of the many other results stay small.
        std::unique_ptr<const TestDescriptor> desc;
    };

    OutputSink& out_;
    std::vector<PendingResult> pending_;
};

}  // namespace runner
