/*
 * Writes the --logfile log as a report formatter. A listing adds one line per discovered case, and
 * a run adds one line per result. Each line is built by the log_lines functions and written to the
 * LogFile the report owns.
 */
#include <runner/reports/log_report.hpp>

#include <runner/core/attempt_forms.hpp>
#include <runner/reports/log_lines.hpp>

namespace runner {

// An error from LogFile::create is passed on unchanged, and then no report is built.
IoResult<std::unique_ptr<LogReport>> LogReport::create(const std::filesystem::path& path) {
    IoResult<LogFile> file = LogFile::create(path);
    if (!file)
        return file.error();
    return std::make_unique<LogReport>(std::move(file.value()));
}

// Each line goes out with one write, so that a killed run leaves only whole lines.
IoStatus LogReport::on_test_discovered(const TestDescriptor& desc, std::string_view kind_label) {
    return file_.write(listing_log_line(desc, kind_label));
}

IoStatus LogReport::on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                              std::optional<std::chrono::nanoseconds> exec_time, std::string_view,
                              const RunState& state) {
    // The captured output parameter is ignored, so a result line never carries a case's output. It
    // holds only the outcome, the time and the note built from the outcome, the number of attempts
    // and the retries.
    return file_.write(result_log_line(
        desc, outcome, exec_time, attempts_note(outcome, state.attempts.size(), state.retries)));
}

}  // namespace runner
