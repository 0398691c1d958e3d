// The default console report: one line per case.
#pragma once

#include <cstddef>
#include <optional>

#include "console/console_output.hpp"
#include "run/report_formatter.hpp"
#include "run/run_options.hpp"

namespace runner {

class PrettyReport final : public ReportFormatter {
  public:
    PrettyReport(ConsoleOutput& out, std::size_t name_width, bool multithreaded,
                 std::optional<TimeOptions> time_options);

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
    IoStatus write_result_word(const TestDescriptor& desc, const TestOutcome& outcome);
    IoStatus write_time(const TestDescriptor& desc, std::chrono::nanoseconds exec_time);

    ConsoleOutput& out_;
    std::size_t name_width_;
    bool multithreaded_;
    std::optional<TimeOptions> time_options_;
};

}  // namespace runner
