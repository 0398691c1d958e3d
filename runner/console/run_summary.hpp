// The end of a console run: captured-output sections and the result line.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console_output.hpp"
#include "execution/io_error.hpp"
#include "run/run_state.hpp"

namespace runner {

using CaseOutputs = std::vector<std::pair<TestDescriptor, std::string>>;

// "\n{title}:\n", the blocks of the entries with output (decoded as UTF-8, invalid
// sequences replaced), "\n{title}:\n" again and the names sorted byte-wise.
IoStatus write_section(ConsoleOutput& out, std::string_view title, const CaseOutputs& entries);

// "\ntest result: ok. 2 passed; ...; finished in 0.42s\n\n", the word coloured.
IoStatus write_summary_line(ConsoleOutput& out, const RunState& state);

}  // namespace runner
