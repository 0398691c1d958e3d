/*
 * Turns each formatter event into the event struct a program's own reporter receives and returns
 * the reporter's write status unchanged. The adapter keeps one piece of state, the counts of the
 * last finished run. on_iteration_start clears them and on_run_finish fills them, so
 * on_iteration_finish can report them. An iteration whose run never reached on_run_finish
 * therefore reports all zeros.
 */
#include <runner/core/reporter_adapter.hpp>

namespace runner {

// RunState::ignored also counts skipped and not-run cases, so they are subtracted to leave only
// those ignored by their declaration. For example, ignored 5, skipped 2 and not_run 1 give 2.
RunCounts run_counts(const RunState& state) {
    return {.passed = state.passed,
            .failed = state.failed,
            .ignored = state.ignored - state.skipped - state.not_run,
            .skipped = state.skipped,
            .not_run = state.not_run,
            .measured = state.measured,
            .filtered_out = state.filtered_out,
            .flaky = state.flaky};
}

IoStatus ReporterAdapter::on_discovery_start() {
    return reporter_->on_listing_start({});
}

IoStatus ReporterAdapter::on_test_discovered(const TestDescriptor& desc,
                                             std::string_view kind_label) {
    return reporter_->on_case_listed({desc, kind_label});
}

IoStatus ReporterAdapter::on_discovery_finish(const ListingCounts& counts) {
    return reporter_->on_listing_finish({counts.tests, counts.benchmarks, counts.ignored});
}

IoStatus ReporterAdapter::on_run_start(std::uint64_t count,
                                       std::optional<std::uint64_t> shuffle_seed) {
    return reporter_->on_run_start({count, shuffle_seed, settings_});
}

IoStatus ReporterAdapter::on_test_start(const TestDescriptor& desc) {
    return reporter_->on_case_start({desc});
}

IoStatus ReporterAdapter::on_timeout(const TestDescriptor& desc) {
    return reporter_->on_case_running_long({desc});
}

IoStatus ReporterAdapter::on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                                    std::optional<std::chrono::nanoseconds> exec_time,
                                    std::string_view output, const RunState& state) {
    // An ignored case's reason is its declaration's; the others carry their own.
    std::string_view message = outcome.message();
    if (outcome.kind() == TestOutcome::Kind::ignored && desc.ignore_message)
        message = *desc.ignore_message;
    // A passing case is flaky when it has earlier failed attempts. state.attempts holds them only
    // while on_result runs, before the state counts this result.
    const bool flaky = outcome.kind() == TestOutcome::Kind::ok && !state.attempts.empty();
    return reporter_->on_case_finish(
        {desc, outcome, message, exec_time, output, *state.records, state.attempts, flaky});
}

IoStatus ReporterAdapter::on_run_finish(const RunState& state) {
    last_counts_ = run_counts(state);
    // The verdict comes from the run's own rule, no failed case, never from the reporter.
    return reporter_->on_run_finish({last_counts_, state.exec_time, state.run_passed()});
}

// A program's reporter has no event for merged doctest times, so they are dropped with an empty
// status.
IoStatus ReporterAdapter::on_merged_doctests_times(double /*total_seconds*/,
                                                   double /*compilation_seconds*/) {
    return {};
}

IoStatus ReporterAdapter::on_iteration_start(const Iteration& iteration) {
    last_counts_ = {};
    return reporter_->on_iteration_start(
        {iteration.index, iteration.total, iteration.shuffle_seed});
}

IoStatus ReporterAdapter::on_iteration_finish(const Iteration& iteration, bool passed) {
    return reporter_->on_iteration_finish(
        {iteration.index, iteration.total, iteration.shuffle_seed, last_counts_, passed});
}

}  // namespace runner
