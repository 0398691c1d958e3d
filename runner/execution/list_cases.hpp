// Listing the selected cases instead of running them.
#pragma once

#include <span>

#include <runner/base/io_error.hpp>
#include <runner/core/report_formatter.hpp>
#include <runner/core/run_options.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

// Hands every selected case to the formatter, with the listing's counts at the end.
IoStatus list_cases_with(const RunOptions& options, std::span<const TestCase> table,
                         ReportFormatter& formatter);

}  // namespace runner
