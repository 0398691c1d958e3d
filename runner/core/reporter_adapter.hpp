// A program's own reporter fed the run's events: each event of the formatter
// interface becomes the event struct the reporter receives.
#pragma once

#include <memory>

#include <runner/core/report_formatter.hpp>
#include <runner/core/reporter.hpp>

namespace runner {

class ReporterAdapter final : public ReportFormatter {
  public:
    // The settings must outlive the adapter.
    ReporterAdapter(std::unique_ptr<Reporter> reporter, const ReportSettings& settings)
        : reporter_(std::move(reporter)), settings_(settings) {}

    RUNNER_REPORT_FORMATTER_OPERATIONS;
    IoStatus on_iteration_start(const Iteration& iteration) override;
    IoStatus on_iteration_finish(const Iteration& iteration, bool passed) override;

  private:
    std::unique_ptr<Reporter> reporter_;
    const ReportSettings& settings_;
    RunCounts last_counts_{};  // of the last run, for the end of its iteration
};

// What a run counted, as a reporter sees it.
RunCounts run_counts(const RunState& state);

}  // namespace runner
