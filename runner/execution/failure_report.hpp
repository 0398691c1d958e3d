// The failure report of an abort, written on the aborting thread: its name, its
// operating-system id, where the abort was raised and the message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <runner/base/failure_record.hpp>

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

// A record of `kind` with nothing else set but its text.
inline FailureRecord failure_of(FailureRecord::Kind kind, std::string text = {}) {
    FailureRecord record;
    record.kind = kind;
    record.text = std::move(text);
    return record;
}

// Writes the report as report_failure() does and lists the failure for the case the
// calling thread works for (none outside a case): `record` as given, with the place
// as the report prints it, the thread's name and `text` filled in here.
void report_and_record(FailureRecord record, const SourceSite& where, std::string_view text);

// Lists a failure that has no report of its own for the calling thread's case: the
// thread's name filled in here.
void record_failure(FailureRecord record);

// Whether this process showed backtrace_note(); marking it keeps it from showing it,
// as when a case's own process showed it already.
bool backtrace_note_written();
void mark_backtrace_note_written();

}  // namespace runner
