// One formatter that feeds the report shown on standard output and the records kept
// beside it (the log file), so that the run loop sees a single formatter.
#pragma once

#include <vector>

#include <runner/core/report_formatter.hpp>

namespace runner {

// A record takes each result before the shown report, so that whatever the report
// shows is already recorded; a listed case is shown before it is recorded. The shown
// report's success flag is the run's.
class ReportFanout final : public ReportFormatter {
  public:
    ReportFanout(ReportFormatter& shown, std::vector<ReportFormatter*> records)
        : shown_(shown), records_(std::move(records)) {}

    RUNNER_REPORT_FORMATTER_OPERATIONS;

  private:
    ReportFormatter& shown_;
    std::vector<ReportFormatter*> records_;
};

}  // namespace runner
