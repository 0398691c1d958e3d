/*
 * Forwards every report event to the shown formatter, the records and the followers, passing each
 * call through RUNNER_TRY. Most events go to the shown report first, then the records, then the
 * followers; on_result and on_run_finish put the records first, so a result is recorded before it
 * is shown. All records live in one vector, untimed then timed, with untimed_ marking the split,
 * and only on_result treats the two groups differently.
 */
#include <runner/core/report_fanout.hpp>

#include <utility>

namespace runner {

ReportFanout::ReportFanout(ReportFormatter& shown, std::vector<ReportFormatter*> records,
                           std::vector<ReportFormatter*> timed_records, bool show_times,
                           std::vector<ReportFormatter*> followers)
    : shown_(shown),
      records_(std::move(records)),
      untimed_(records_.size()),
      show_times_(show_times),
      followers_(std::move(followers)) {
    // Timed records are appended after the untimed: two untimed and one timed give indices 0 and 1
    // untimed, 2 timed.
    records_.insert(records_.end(), timed_records.begin(), timed_records.end());
}

// Shown report first, then every record, then every follower.
#define RUNNER_FAN_OUT(call)                          \
    do {                                              \
        RUNNER_TRY(shown_.call);                      \
        for (ReportFormatter * record : records_)     \
            RUNNER_TRY(record->call);                 \
        for (ReportFormatter * follower : followers_) \
            RUNNER_TRY(follower->call);               \
        return {};                                    \
    } while (false)

IoStatus ReportFanout::on_discovery_start() {
    RUNNER_FAN_OUT(on_discovery_start());
}

// Discovery events take the shown-first order, so a listed case is shown before it is recorded.
IoStatus ReportFanout::on_test_discovered(const TestDescriptor& desc, std::string_view kind_label) {
    RUNNER_FAN_OUT(on_test_discovered(desc, kind_label));
}

IoStatus ReportFanout::on_discovery_finish(const ListingCounts& counts) {
    RUNNER_FAN_OUT(on_discovery_finish(counts));
}

IoStatus ReportFanout::on_run_start(std::uint64_t count,
                                    std::optional<std::uint64_t> shuffle_seed) {
    RUNNER_FAN_OUT(on_run_start(count, shuffle_seed));
}

IoStatus ReportFanout::on_test_start(const TestDescriptor& desc) {
    RUNNER_FAN_OUT(on_test_start(desc));
}

IoStatus ReportFanout::on_timeout(const TestDescriptor& desc) {
    RUNNER_FAN_OUT(on_timeout(desc));
}

IoStatus ReportFanout::on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                                 std::optional<std::chrono::nanoseconds> exec_time,
                                 std::string_view output, const RunState& state) {
    // With show_times off, everything but the timed records sees no time, as if the run were
    // unmeasured.
    const std::optional<std::chrono::nanoseconds> shown_time =
        show_times_ ? exec_time : std::nullopt;
    // An index below untimed_ is an untimed record: with untimed_ 2, records 0 and 1 get
    // shown_time and record 2 the measured time.
    for (std::size_t i = 0; i < records_.size(); ++i)
        RUNNER_TRY(records_[i]->on_result(desc, outcome, i < untimed_ ? shown_time : exec_time,
                                          output, state));
    // The shown report comes after every record, so whatever it shows is already recorded.
    RUNNER_TRY(shown_.on_result(desc, outcome, shown_time, output, state));
    // Followers take the shown report's time, never the measured one when show_times is off.
    for (ReportFormatter* follower : followers_)
        RUNNER_TRY(follower->on_result(desc, outcome, shown_time, output, state));
    return {};
}

IoStatus ReportFanout::on_run_finish(const RunState& state) {
    // Records finish before the shown report, keeping on_result's order.
    for (ReportFormatter* record : records_)
        RUNNER_TRY(record->on_run_finish(state));
    RUNNER_TRY(shown_.on_run_finish(state));
    for (ReportFormatter* follower : followers_)
        RUNNER_TRY(follower->on_run_finish(state));
    return {};
}

IoStatus ReportFanout::on_merged_doctests_times(double total_seconds, double compilation_seconds) {
    RUNNER_FAN_OUT(on_merged_doctests_times(total_seconds, compilation_seconds));
}

// Iteration events take the shown-first order, like discovery events.
IoStatus ReportFanout::on_iteration_start(const Iteration& iteration) {
    RUNNER_FAN_OUT(on_iteration_start(iteration));
}

IoStatus ReportFanout::on_iteration_finish(const Iteration& iteration, bool passed) {
    RUNNER_FAN_OUT(on_iteration_finish(iteration, passed));
}

IoStatus ReportFanout::on_iterations_finish() {
    RUNNER_FAN_OUT(on_iterations_finish());
}

#undef RUNNER_FAN_OUT

}  // namespace runner
