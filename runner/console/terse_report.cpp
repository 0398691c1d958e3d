/*
 * Writes the compact console report. Passing and ignored tests become one coloured character each,
 * packed into rows of 87, while failures, retried passes and benchmarks get lines of their own.
 * results_written_, row_length_ and run_total_ are reset at each run start and shared by the
 * writers. A full row, or a named line that arrives mid-row, ends the row with a " done/total"
 * progress line. At the end come the output sections, the summary line and, for a run of a single
 * ignored case, its ignore message.
 */
#include <runner/console/terse_report.hpp>

#include <string>

#include <runner/console/report_lines.hpp>
#include <runner/console/run_summary.hpp>
#include <runner/core/attempt_forms.hpp>

namespace runner {
namespace {

// Result characters per row; a progress line ends each full row, so that
// line-buffered readers see progress.
constexpr std::uint64_t row_capacity = 87;

}  // namespace

TerseReport::TerseReport(ConsoleOutput out, std::size_t name_width, bool multithreaded)
    : out_(out), name_width_(name_width), multithreaded_(multithreaded) {}

IoStatus TerseReport::on_discovery_start() {
    return {};
}

IoStatus TerseReport::on_test_discovered(const TestDescriptor& desc, std::string_view kind_label) {
    return write_discovered(out_, desc, kind_label);
}

IoStatus TerseReport::on_discovery_finish(const ListingCounts& /*counts*/) {
    return {};
}

IoStatus TerseReport::on_run_start(std::uint64_t count, std::optional<std::uint64_t> shuffle_seed) {
    // A repeated run starts its rows afresh.
    run_total_ = count;
    results_written_ = 0;
    row_length_ = 0;
    return write_run_start(out_, count, shuffle_seed);
}

// Multithreaded, no prefix is written at the start; a bench result writes it together with its
// figures.
IoStatus TerseReport::on_test_start(const TestDescriptor& desc) {
    // Only benchmarks get a name; tests show a single character.
    if (multithreaded_ || desc.padding != NamePadding::pad_on_right)
        return {};
    return write_name_prefix(out_, desc, name_width_);
}

IoStatus TerseReport::on_timeout(const TestDescriptor& desc) {
    return write_timeout_notice(out_, desc);
}

IoStatus TerseReport::on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                                std::optional<std::chrono::nanoseconds> /*exec_time*/,
                                std::string_view /*output*/, const RunState& state) {
    // A case that ran more than once gets a line of its own, as a failure does.
    if (!state.attempts.empty() && outcome.kind() == TestOutcome::Kind::ok)
        return write_named_line(desc, "ok", Color::green,
                                attempts_note(outcome, state.attempts.size(), state.retries));
    // A passing case with recorded attempts was handled above, so ok here means a single-character
    // result.
    switch (outcome.kind()) {
        case TestOutcome::Kind::ok:
            return write_short_result(".", Color::green);
        case TestOutcome::Kind::ignored:
        case TestOutcome::Kind::skipped:
        case TestOutcome::Kind::not_run:
            return write_short_result("i", Color::yellow);
        case TestOutcome::Kind::failed:
        case TestOutcome::Kind::failed_with_message:
        case TestOutcome::Kind::time_limit_exceeded:
            return write_named_line(desc, "FAILED", Color::red,
                                    attempts_note(outcome, state.attempts.size(), state.retries));
        case TestOutcome::Kind::bench:
            // Single-threaded, the prefix was already written at test start, so only the figures
            // follow.
            if (multithreaded_)
                RUNNER_TRY(write_name_prefix(out_, desc, name_width_));
            return write_bench_result(out_, outcome.samples(), "\n");
    }
    return {};
}

IoStatus TerseReport::write_short_result(std::string_view text, Color color) {
    RUNNER_TRY(out_.write_colored(text, color));
    ++results_written_;
    ++row_length_;
    // For example, with 200 cases, the 87th character in a row writes " 87/200" and the row
    // restarts at zero.
    if (row_length_ == row_capacity)
        return write_progress();
    return {};
}

IoStatus TerseReport::write_named_line(const TestDescriptor& desc, std::string_view word,
                                       Color color, std::string_view note) {
    // An unfinished row of characters is first closed with a progress line, so the named line
    // starts at the beginning of a line.
    if (row_length_ != 0)
        RUNNER_TRY(write_progress());
    // The named line counts toward progress but not toward row length, since it takes no place in
    // a row.
    ++results_written_;
    RUNNER_TRY(out_.write_plain(desc.name + " --- "));
    RUNNER_TRY(out_.write_colored(word, color));
    return out_.write_plain(std::string(note) + "\n");
}

IoStatus TerseReport::write_progress() {
    // Reset first, so the row restarts even when the write fails.
    row_length_ = 0;
    std::string line = " ";
    line.append(std::to_string(results_written_)).push_back('/');
    line.append(std::to_string(run_total_)).push_back('\n');
    return out_.write_plain(line);
}

IoStatus TerseReport::on_run_finish(const RunState& state) {
    if (state.show_output)
        RUNNER_TRY(write_section(out_, "successes", state.successes));
    if (!state.flaky_cases.empty())
        RUNNER_TRY(write_section(out_, "flaky", state.flaky_cases));
    // Time-limit failures share the one failures section, even when it lists none.
    if (state.failed != 0)
        RUNNER_TRY(write_section(out_, "failures", state.failures));
    RUNNER_TRY(write_summary_line(out_, state));
    // Only for a run of exactly one case that was ignored with a message, which the single "i"
    // would not show.
    if (run_total_ == 1 && state.ignores.size() == 1 && state.ignores.front().desc.ignore_message) {
        const TestDescriptor& desc = state.ignores.front().desc;
        std::string note = "test: ";
        note.append(desc.name).append(", ignore_message: ");
        note.append(*desc.ignore_message).append("\n\n");
        RUNNER_TRY(out_.write_plain(note));
    }
    return {};
}

IoStatus TerseReport::on_merged_doctests_times(double total_seconds, double compilation_seconds) {
    return write_doctest_times(out_, total_seconds, compilation_seconds);
}

}  // namespace runner
