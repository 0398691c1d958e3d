// Running the selected cases and reporting every event to one formatter.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <runner/base/fatal_events.hpp>
#include <runner/base/io_error.hpp>
#include <runner/core/report_formatter.hpp>
#include <runner/core/run_options.hpp>
#include <runner/core/test_types.hpp>
#include <runner/execution/fault_ending.hpp>
#include <runner/execution/start_case.hpp>

namespace runner {

// What tests may replace in a run.
struct RunSeams {
    // How long a case runs before its long-running notice.
    std::chrono::nanoseconds long_running_after = std::chrono::seconds(60);
    ExecutionSeams execution;
    // How long the reports may take to complete after an event that ends the run
    // early, before the process ends by the event regardless.
    std::chrono::seconds ending_grace = std::chrono::seconds(5);
};

// Runs the selected cases, at most `concurrency` at once (at least 1), and hands every
// event to the formatter. The result is the run's success flag, or the I/O error
// that ended it. An event that ends the run early completes the reports and calls
// `ending`, which never returns (by default the process ends as the event asks).
IoResult<bool> run_cases_with(const RunOptions& options, std::vector<TestCase> cases,
                              ReportFormatter& formatter, std::uint64_t concurrency,
                              const RunSeams& seams = {}, RunEnding ending = nullptr);

// The same over a table the run does not own and never copies. Workers that the run
// lets go (a time limit, fail-fast) keep running after it: `keep_alive` keeps the
// table alive for them; without it the table must outlive the process's threads.
IoResult<bool> run_cases_over(const RunOptions& options, std::span<const TestCase> table,
                              ReportFormatter& formatter, std::uint64_t concurrency,
                              const RunSeams& seams = {}, RunEnding ending = nullptr,
                              std::shared_ptr<const void> keep_alive = nullptr);

}  // namespace runner
