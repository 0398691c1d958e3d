// Listing the selected cases instead of running them.
#pragma once

#include <vector>

#include <runner/base/io_error.hpp>
#include <runner/core/report_formatter.hpp>
#include <runner/core/run_options.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

// Hands every selected case to the formatter, with the listing's counts at the end.
IoStatus list_cases_with(const RunOptions& options, std::vector<TestCase> cases,
                         ReportFormatter& formatter);

}  // namespace runner
