// A table with the rows, names, kinds and descriptions of the runner's command line,
// so that the scanner and the usage block are tested against their real shape.
#pragma once

#include <string>
#include <vector>

#include <runner/options/option_table.hpp>

namespace runner::testing {

// All 24 rows; the last one (nocapture) is hidden from the help text.
const OptionTable& runner_shaped_table();

// Rows 1 to 23, as the help text shows them.
const OptionTable& runner_shaped_help_table();

// The row of a canonical name in runner_shaped_table().
std::size_t row_of(const std::string& canonical_name);

}  // namespace runner::testing
