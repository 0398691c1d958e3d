/*
 * Writes the default console report, one line per case, by combining the shared line writers of
 * report_lines and run_summary. Single-threaded, the name prefix goes out when a case starts and
 * on_result writes the rest of the line. Multithreaded, on_result writes the prefix too, so lines
 * of parallel cases never mix. on_result builds each line in the reused line_ sink, through a
 * ConsoleOutput over it with the same colour choice, and writes it to out_ once. on_run_finish
 * writes the output sections, then the summary line.
 */
#include <runner/console/pretty_report.hpp>

#include <string>

#include <runner/base/output_sink.hpp>
#include <runner/console/report_lines.hpp>
#include <runner/console/run_summary.hpp>
#include <runner/core/attempt_forms.hpp>
#include <runner/core/text_forms.hpp>

namespace runner {
namespace {

// Pluralises by appending 's': count 1 with "test" gives "1 test", and count 0 gives "0 tests".
std::string count_text(std::uint64_t count, std::string_view noun) {
    std::string text = std::to_string(count);
    text.push_back(' ');
    text.append(noun);
    if (count != 1)
        text.push_back('s');
    return text;
}

}  // namespace

PrettyReport::PrettyReport(ConsoleOutput out, std::size_t name_width, bool multithreaded,
                           std::optional<TimeOptions> time_options)
    : out_(out),
      name_width_(name_width),
      multithreaded_(multithreaded),
      time_options_(time_options) {}

IoStatus PrettyReport::on_discovery_start() {
    return {};
}

IoStatus PrettyReport::on_test_discovered(const TestDescriptor& desc, std::string_view kind_label) {
    return write_discovered(out_, desc, kind_label);
}

IoStatus PrettyReport::on_discovery_finish(const ListingCounts& counts) {
    std::string text;
    // The blank line separates the listed names from the counts; with nothing listed, only the
    // counts line is written.
    if (counts.tests != 0 || counts.benchmarks != 0)
        text.push_back('\n');
    text.append(count_text(counts.tests, "test"));
    text.append(", ");
    text.append(count_text(counts.benchmarks, "benchmark"));
    text.push_back('\n');
    return out_.write_plain(text);
}

IoStatus PrettyReport::on_run_start(std::uint64_t count,
                                    std::optional<std::uint64_t> shuffle_seed) {
    return write_run_start(out_, count, shuffle_seed);
}

IoStatus PrettyReport::on_test_start(const TestDescriptor& desc) {
    // Single-threaded, the name shows while the case runs, so a hanging case is named.
    if (multithreaded_)
        return {};
    return write_name_prefix(out_, desc, name_width_);
}

IoStatus PrettyReport::on_timeout(const TestDescriptor& desc) {
    return write_timeout_notice(out_, desc);
}

IoStatus PrettyReport::on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                                 std::optional<std::chrono::nanoseconds> exec_time,
                                 std::string_view /*output*/, const RunState& state) {
    // The line (or its rest, after the prefix written at the start) is put together in
    // memory and written at once: one system call per result, on the thread that all
    // results pass through.
    // The line's memory is kept from one result to the next.
    StringSink& line = line_;
    line.clear();
    // Uses the same colour choice as the real console, so the colour sequences in the line match
    // what out_ would write.
    ConsoleOutput line_out(line, out_.use_color());
    // Results of parallel cases arrive in any order, so each line is written whole.
    if (multithreaded_)
        append_name_prefix(line.text(), desc, name_width_);
    RUNNER_TRY(write_result_word(line_out, desc, outcome));
    // With recorded attempts, a note built from their count and the retry setting follows the
    // result word.
    if (!state.attempts.empty())
        RUNNER_TRY(
            line_out.write_plain(attempts_note(outcome, state.attempts.size(), state.retries)));
    // A time is shown only when time options were given and the case has a measured time.
    if (time_options_ && exec_time)
        RUNNER_TRY(write_time(line_out, desc, *exec_time));
    RUNNER_TRY(line_out.write_plain("\n"));
    // Only this write reaches the console; the writes above filled the scratch line.
    return out_.write_plain(line.text());
}

IoStatus PrettyReport::write_result_word(ConsoleOutput& out, const TestDescriptor& desc,
                                         const TestOutcome& outcome) {
    switch (outcome.kind()) {
        case TestOutcome::Kind::ok:
            return out.write_colored("ok", Color::green);
        case TestOutcome::Kind::failed:
        case TestOutcome::Kind::failed_with_message:
            return out.write_colored("FAILED", Color::red);
        // Skipped and not-run cases are reported as ignored, with the case's ignore message when
        // it has one.
        case TestOutcome::Kind::ignored:
        case TestOutcome::Kind::skipped:
        case TestOutcome::Kind::not_run:
            if (desc.ignore_message)
                return out.write_colored("ignored, " + *desc.ignore_message, Color::yellow);
            return out.write_colored("ignored", Color::yellow);
        case TestOutcome::Kind::bench:
            // Writes the bench word and figures with no line feed, because on_result adds it.
            return write_bench_result(out, outcome.samples(), "");
        case TestOutcome::Kind::time_limit_exceeded:
            return out.write_colored("FAILED (time limit exceeded)", Color::red);
    }
    return {};
}

IoStatus PrettyReport::write_time(ConsoleOutput& out, const TestDescriptor& desc,
                                  std::chrono::nanoseconds exec_time) const {
    std::string text = " <";
    text.append(seconds_text(exec_time, 3)).append("s>");
    const TimeThresholds limits = time_options_->thresholds_for(desc.kind);
    // Thresholds depend on the case kind. Critical is checked first, so a time at or above both
    // limits is red, and one between warn and critical is yellow.
    if (exec_time >= limits.critical)
        return out.write_colored(text, Color::red);
    if (exec_time >= limits.warn)
        return out.write_colored(text, Color::yellow);
    return out.write_plain(text);
}

IoStatus PrettyReport::on_run_finish(const RunState& state) {
    if (state.show_output)
        RUNNER_TRY(write_section(out_, "successes", state.successes));
    if (!state.flaky_cases.empty())
        RUNNER_TRY(write_section(out_, "flaky", state.flaky_cases));
    // Failure sections appear only when the run counted failures, and each appears only when it
    // has entries; time-limit failures get a section of their own.
    if (state.failed != 0) {
        if (!state.failures.empty())
            RUNNER_TRY(write_section(out_, "failures", state.failures));
        if (!state.time_failures.empty())
            RUNNER_TRY(write_section(out_, "failures (time limit exceeded)", state.time_failures));
    }
    RUNNER_TRY(write_summary_line(out_, state));
    return {};
}

IoStatus PrettyReport::on_merged_doctests_times(double total_seconds, double compilation_seconds) {
    return write_doctest_times(out_, total_seconds, compilation_seconds);
}

}  // namespace runner
