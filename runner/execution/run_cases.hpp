// Running the selected cases and reporting every event to one formatter.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <runner/base/io_error.hpp>
#include <runner/core/report_formatter.hpp>
#include <runner/core/run_options.hpp>
#include <runner/core/test_types.hpp>
#include <runner/execution/start_case.hpp>

namespace runner {

// What tests may replace in a run.
struct RunSeams {
    // How long a case runs before its long-running notice.
    std::chrono::nanoseconds long_running_after = std::chrono::seconds(60);
    ExecutionSeams execution;
};

// Runs the selected cases, at most `concurrency` at once (at least 1), and hands every
// event to the formatter. The result is the run's success flag, or the I/O error
// that ended it.
IoResult<bool> run_cases_with(const RunOptions& options, std::vector<TestCase> cases,
                              ReportFormatter& formatter, std::uint64_t concurrency,
                              const RunSeams& seams = {});

}  // namespace runner
