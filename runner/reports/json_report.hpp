// The JSON event stream: one object per line, written as each event happens.
#pragma once

#include "console/output_sink.hpp"
#include "run/report_formatter.hpp"

namespace runner {

class JsonReport final : public ReportFormatter {
  public:
    explicit JsonReport(OutputSink& out) : out_(out) {}

    IoStatus on_discovery_start() override;
    IoStatus on_test_discovered(const TestDescriptor& desc, std::string_view kind_label) override;
    IoStatus on_discovery_finish(const ListingCounts& counts) override;
    IoStatus on_run_start(std::uint64_t count, std::optional<std::uint64_t> shuffle_seed) override;
    IoStatus on_test_start(const TestDescriptor& desc) override;
    IoStatus on_timeout(const TestDescriptor& desc) override;
    IoStatus on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                       std::optional<std::chrono::nanoseconds> exec_time, std::string_view output,
                       const RunState& state) override;
    IoResult<bool> on_run_finish(const RunState& state) override;
    IoStatus on_merged_doctests_times(double total_seconds, double compilation_seconds) override;

  private:
    OutputSink& out_;
};

}  // namespace runner
