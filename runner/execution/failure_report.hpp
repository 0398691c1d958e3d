// The failure report of an abort, written on the aborting thread: its name, its
// operating-system id, where the abort was raised and the message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace runner {

// A source location: file, line and column, counted from 1.
struct SourceSite {
    std::string_view file;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

// "\nthread '{name}' ({id}) panicked at {file}:{line}:{column}:\n{message}\n".
std::string format_failure_report(std::string_view thread_name, long thread_id,
                                  const SourceSite& where, std::string_view message);

// "note: run with `{prefix}BACKTRACE=1` environment variable to display a backtrace\n".
std::string backtrace_note();

// Writes the report for the calling thread: into its capture buffer when its output
// is captured, otherwise to standard error. A stack trace follows when
// the backtrace setting is anything but "0"; otherwise the first report of the
// process ends with backtrace_note().
void report_failure(const SourceSite& where, std::string_view message);

// Whether this process showed backtrace_note(); marking it keeps it from showing it,
// as when a case's own process showed it already.
bool backtrace_note_written();
void mark_backtrace_note_written();

}  // namespace runner
