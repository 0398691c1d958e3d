/*
 * Builds and writes the failure report of an abort, then lists the failure for the calling
 * thread's case. report_failure formats the header and adds either a backtrace or, once per
 * process, the note on how to get one. report_and_record writes that report first, then fills in
 * the record's place and text. record_failure then adds the thread's name and hands the record to
 * the case's failures.
 */
#include <runner/execution/failure_report.hpp>

#include <atomic>
#include <utility>

#include <runner/base/backtrace.hpp>
#include <runner/base/capture.hpp>
#include <runner/base/case_failures.hpp>
#include <runner/base/paths.hpp>
#include <runner/base/settings.hpp>
#include <runner/base/thread_name.hpp>
#include <runner/base/threads.hpp>

namespace runner {
namespace {

// The exchange in report_failure lets only one report take the note, even when several threads
// fail at once; marking it beforehand keeps every report from taking it.
std::atomic<bool> note_written{false};

}  // namespace

std::string format_failure_report(std::string_view thread_name, long thread_id,
                                  const SourceSite& where, std::string_view message) {
    std::string report;
    // Reserves room for the fixed text and the numbers on top of the three strings, so that the
    // appends seldom reallocate.
    report.reserve(64 + thread_name.size() + where.file.size() + message.size());
    report.append("\nthread '").append(thread_name).append("' (");
    report.append(std::to_string(thread_id)).append(") panicked at ");
    report.append(platform_source_path(where.file));
    report.append(":").append(std::to_string(where.line));
    report.append(":").append(std::to_string(where.column)).append(":\n");
    report.append(message).append("\n");
    return report;
}

std::string backtrace_note() {
    return "note: run with `" + setting_name(setting::backtrace) +
           "=1` environment variable to display a backtrace\n";
}

void report_failure(const SourceSite& where, std::string_view message) {
    std::string report =
        format_failure_report(current_thread_name(), current_thread_id(), where, message);
    if (backtrace_enabled())
        report.append(capture_backtrace());
    else if (!note_written.exchange(true, std::memory_order_relaxed))
        report.append(backtrace_note());
    // One write keeps the report whole among other threads' output. Its failure has
    // nowhere to be reported: the abort itself still travels on to the runner.
    (void)write_std_stream(StdStream::err, report);
}

void report_and_record(FailureRecord record, const SourceSite& where, std::string_view text) {
    report_failure(where, text);
    // The record gets the same converted path that the report printed, so both name the place
    // alike.
    record.file = platform_source_path(where.file);
    record.line = where.line;
    record.column = where.column;
    record.text = text;
    record_failure(std::move(record));
}

void record_failure(FailureRecord record) {
    CaseFailures* const failures = case_failures_for_recording();
    // Outside a case there is nothing to list the failure in; any report has already been written.
    if (failures == nullptr)
        return;
    record.thread = current_thread_name();
    failures->add(std::move(record));
}

bool backtrace_note_written() {
    return note_written.load(std::memory_order_relaxed);
}

void mark_backtrace_note_written() {
    note_written.store(true, std::memory_order_relaxed);
}

}  // namespace runner
