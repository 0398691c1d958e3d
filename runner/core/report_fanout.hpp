// One formatter that feeds the report shown on standard output and the records kept
// beside it (the log file, a test engine's JUnit document, the records a program
// adds), so that the run loop sees a single formatter.
#pragma once

#include <cstddef>
#include <vector>

#include <runner/core/report_formatter.hpp>

namespace runner {

// A record takes each result before the shown report, so that whatever the report
// shows is already recorded; a listed case is shown before it is recorded.
//
// A timed record takes each case's time as measured; the shown report and the other
// records take it only when show_times is set, so that a run measured for a timed
// record alone shows what it would show unmeasured.
//
// A follower takes every event after the shown report, with the times the report
// takes: what it writes on standard output comes after the report's line of the same
// event, never inside it.
class ReportFanout final : public ReportFormatter {
  public:
    ReportFanout(ReportFormatter& shown, std::vector<ReportFormatter*> records,
                 std::vector<ReportFormatter*> timed_records = {}, bool show_times = true,
                 std::vector<ReportFormatter*> followers = {});

    RUNNER_REPORT_FORMATTER_OPERATIONS;
    IoStatus on_iteration_start(const Iteration& iteration) override;
    IoStatus on_iteration_finish(const Iteration& iteration, bool passed) override;
    IoStatus on_iterations_finish() override;

  private:
    ReportFormatter& shown_;
    std::vector<ReportFormatter*> records_;  // the untimed ones first, then the timed
    std::size_t untimed_ = 0;                // how many come first
    bool show_times_ = true;
    std::vector<ReportFormatter*> followers_;
};

}  // namespace runner
