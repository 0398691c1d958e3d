// The compact console report: one character per passing or ignored case.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_output.hpp"
#include "run/report_formatter.hpp"

namespace runner {

class TerseReport final : public ReportFormatter {
  public:
    TerseReport(ConsoleOutput& out, std::size_t name_width, bool multithreaded);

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
    IoStatus write_short_result(std::string_view text, Color color);
    IoStatus write_failure_line(const TestDescriptor& desc);
    IoStatus write_progress();

    ConsoleOutput& out_;
    std::size_t name_width_;
    bool multithreaded_;
    std::uint64_t results_written_ = 0;
    std::uint64_t row_length_ = 0;
    std::uint64_t run_total_ = 0;
};

}  // namespace runner
