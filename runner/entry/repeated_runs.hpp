// A run that goes through its selection again and again, each iteration a run of its
// own in every report.
#pragma once

#include <cstdint>
#include <span>

#include <runner/base/io_error.hpp>
#include <runner/base/output_sink.hpp>
#include <runner/cli/repeat.hpp>
#include <runner/core/report_formatter.hpp>
#include <runner/core/run_options.hpp>
#include <runner/core/test_types.hpp>
#include <runner/execution/fault_ending.hpp>

namespace runner {

struct RepeatedReports {
    ReportFormatter& formatter;
    // The console report's stream, which names each iteration before its run; null
    // under a report a machine reads.
    OutputSink* iteration_lines;
    // Where until-fail names the iteration that failed.
    OutputSink& stop_line;
};

// Runs the selection `repeat` times, or until an iteration fails; each iteration
// without a fixed shuffle seed gets a seed of its own. The success flag is false when
// any iteration failed. An event that ends an iteration early still ends the
// iterations in every report before `ending` ends the process.
IoResult<bool> run_repeated(const RunOptions& options, std::span<const TestCase> cases,
                            std::uint64_t concurrency, Repeat repeat,
                            const RepeatedReports& reports, RunEnding ending);

}  // namespace runner
