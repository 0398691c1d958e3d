// The end of a console run: captured-output sections and the result line.
#pragma once

#include <string_view>

#include <runner/base/io_error.hpp>
#include <runner/console/console_output.hpp>
#include <runner/core/run_state.hpp>

namespace runner {

// "\n{title}:\n", the blocks of the entries with output (decoded as UTF-8, invalid
// sequences replaced; a failure message follows its case's output as "note: {message}";
// a case's failed attempts come first, each as "---- {name} stdout (attempt N) ----"),
// "\n{title}:\n" again and the names sorted byte-wise.
IoStatus write_section(ConsoleOutput& out, std::string_view title,
                       const RunState::Entries& entries);

// "\ntest result: ok. 2 passed; ...; finished in 0.42s\n\n", the word coloured; with
// retries, "; N flaky" follows the filtered-out count.
IoStatus write_summary_line(ConsoleOutput& out, const RunState& state);

}  // namespace runner
