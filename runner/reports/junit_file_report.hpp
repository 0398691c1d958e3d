// A JUnit document of the run written to a file, as a record beside the shown report:
// what a test engine that names the file collects from each test process.
#pragma once

#include <filesystem>
#include <memory>

#include <runner/base/log_file.hpp>
#include <runner/core/report_formatter.hpp>
#include <runner/reports/junit_report.hpp>

namespace runner {

class JunitFileReport final : public ReportFormatter {
  public:
    // Creates or truncates the file; its error when that fails.
    static IoResult<std::unique_ptr<JunitFileReport>> create(const std::filesystem::path& path);
    explicit JunitFileReport(LogFile file) : file_(std::move(file)), report_(file_) {}

    IoStatus on_run_start(std::uint64_t count, std::optional<std::uint64_t> shuffle_seed) override;
    IoStatus on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                       std::optional<std::chrono::nanoseconds> exec_time, std::string_view output,
                       const RunState& state) override;
    IoStatus on_run_finish(const RunState& state) override;
    IoStatus on_iteration_start(const Iteration& iteration) override {
        return report_.on_iteration_start(iteration);
    }
    IoStatus on_iterations_finish() override { return report_.on_iterations_finish(); }

  private:
    LogFile file_;
    JunitReport report_;  // writes into file_
};

}  // namespace runner
