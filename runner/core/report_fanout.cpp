#include <runner/core/report_fanout.hpp>

namespace runner {

// Shown report first, then every record.
#define RUNNER_FAN_OUT(call)                      \
    do {                                          \
        RUNNER_TRY(shown_.call);                  \
        for (ReportFormatter * record : records_) \
            RUNNER_TRY(record->call);             \
        return {};                                \
    } while (false)

IoStatus ReportFanout::on_discovery_start() {
    RUNNER_FAN_OUT(on_discovery_start());
}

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
    for (ReportFormatter* record : records_)
        RUNNER_TRY(record->on_result(desc, outcome, exec_time, output, state));
    return shown_.on_result(desc, outcome, exec_time, output, state);
}

IoResult<bool> ReportFanout::on_run_finish(const RunState& state) {
    for (ReportFormatter* record : records_)
        RUNNER_TRY(record->on_run_finish(state));
    return shown_.on_run_finish(state);
}

IoStatus ReportFanout::on_merged_doctests_times(double total_seconds, double compilation_seconds) {
    RUNNER_FAN_OUT(on_merged_doctests_times(total_seconds, compilation_seconds));
}

#undef RUNNER_FAN_OUT

}  // namespace runner
