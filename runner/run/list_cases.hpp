// Listing the selected cases instead of running them.
#pragma once

#include <vector>

#include "execution/io_error.hpp"
#include "run/report_formatter.hpp"
#include "run/run_options.hpp"
#include "run/test_types.hpp"

namespace runner {

// Lists with the listing formatter of options.format on standard output.
IoStatus list_cases(const RunOptions& options, std::vector<TestCase> cases);

// The same with a given formatter.
IoStatus list_cases_with(const RunOptions& options, std::vector<TestCase> cases,
                         ReportFormatter& formatter);

}  // namespace runner
