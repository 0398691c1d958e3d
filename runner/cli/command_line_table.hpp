// The runner's option table: what its command line accepts and its help shows.
#pragma once

#include <cstddef>

#include <runner/core/report_format.hpp>
#include <runner/options/option_table.hpp>

namespace runner {

// Rows of the table, in table order.
enum class OptionRow : std::size_t {
    include_ignored,
    ignored,
    force_run_in_process,
    exclude_should_panic,
    test,
    bench,
    list,
    fail_fast,
    help,
    logfile,
    no_capture,
    test_threads,
    skip,
    quiet,
    exact,
    color,
    format,
    show_output,
    unstable,
    report_time,
    ensure_time,
    shuffle,
    shuffle_seed,
    nocapture,  // the deprecated spelling: scanned, never shown
    count,      // not a row: how many there are
};

constexpr std::size_t row_index(OptionRow row) {
    return static_cast<std::size_t>(row);
}

inline constexpr std::size_t option_row_count = row_index(OptionRow::count);

// Every row, for scanning (the names of formats play no part in it).
const OptionTable& command_line_table();

// The rows the help text shows: all but the deprecated spelling, with formats as what
// --format offers.
OptionTable help_table(FormatTable formats);

}  // namespace runner
