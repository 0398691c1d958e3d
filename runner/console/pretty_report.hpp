// The default console report: one line per case.
#pragma once

#include <cstddef>
#include <optional>

#include <runner/base/output_sink.hpp>
#include <runner/console/console_output.hpp>
#include <runner/core/report_formatter.hpp>
#include <runner/core/run_options.hpp>

namespace runner {

class PrettyReport final : public ReportFormatter {
  public:
    PrettyReport(ConsoleOutput out, std::size_t name_width, bool multithreaded,
                 std::optional<TimeOptions> time_options);

    RUNNER_REPORT_FORMATTER_OPERATIONS;

  private:
    static IoStatus write_result_word(ConsoleOutput& out, const TestDescriptor& desc,
                                      const TestOutcome& outcome);
    IoStatus write_time(ConsoleOutput& out, const TestDescriptor& desc,
                        std::chrono::nanoseconds exec_time) const;

    ConsoleOutput out_;
    std::size_t name_width_;
    bool multithreaded_;
    std::optional<TimeOptions> time_options_;
    StringSink line_;  // scratch memory for a result's line, not state of the run
};

}  // namespace runner
