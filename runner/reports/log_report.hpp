// The log file named by --logfile, as a formatter fed beside the report on standard
// output: one line per result of a run, one per case of a listing.
#pragma once

#include <filesystem>
#include <memory>

#include <runner/base/log_file.hpp>
#include <runner/core/report_formatter.hpp>

namespace runner {

class LogReport final : public ReportFormatter {
  public:
    // Creates or truncates the file; its error when that fails.
    static IoResult<std::unique_ptr<LogReport>> create(const std::filesystem::path& path);
    explicit LogReport(LogFile file) : file_(std::move(file)) {}

    IoStatus on_test_discovered(const TestDescriptor& desc, std::string_view kind_label) override;
    IoStatus on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                       std::optional<std::chrono::nanoseconds> exec_time, std::string_view output,
                       const RunState& state) override;

  private:
    LogFile file_;
};

}  // namespace runner
