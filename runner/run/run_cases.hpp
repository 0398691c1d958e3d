// Running the selected cases and reporting every event to one formatter.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "execution/io_error.hpp"
#include "execution/start_case.hpp"
#include "run/report_formatter.hpp"
#include "run/run_options.hpp"
#include "run/test_types.hpp"

namespace runner {

// What tests may replace in a run.
struct RunSeams {
    // How long a case runs before its long-running notice.
    std::chrono::nanoseconds long_running_after = std::chrono::seconds(60);
    ExecutionSeams execution;
};

// Runs and reports with the formatter of options.format on standard output.
// The result is the run's success flag, or the I/O error that ended it.
IoResult<bool> run_cases(const RunOptions& options, std::vector<TestCase> cases);

// The same with a given formatter and concurrency (at least 1).
IoResult<bool> run_cases_with(const RunOptions& options, std::vector<TestCase> cases,
                              ReportFormatter& formatter, std::uint64_t concurrency,
                              const RunSeams& seams = {});

}  // namespace runner
