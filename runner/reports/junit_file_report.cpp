/*
 * Owns the LogFile that its JunitReport writes into; the file is declared first, so it exists
 * before report_ is built. create opens the file or returns its error, and each callback passes
 * its arguments to report_ and returns report_'s status.
 */
#include <runner/reports/junit_file_report.hpp>

namespace runner {

IoResult<std::unique_ptr<JunitFileReport>> JunitFileReport::create(
    const std::filesystem::path& path) {
    IoResult<LogFile> file = LogFile::create(path);
    // The failure is returned as it is, with no report made.
    if (!file)
        return file.error();
    return std::make_unique<JunitFileReport>(std::move(file.value()));
}

IoStatus JunitFileReport::on_run_start(std::uint64_t count,
                                       std::optional<std::uint64_t> shuffle_seed) {
    return report_.on_run_start(count, shuffle_seed);
}

IoStatus JunitFileReport::on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                                    std::optional<std::chrono::nanoseconds> exec_time,
                                    std::string_view output, const RunState& state) {
    return report_.on_result(desc, outcome, exec_time, output, state);
}

IoStatus JunitFileReport::on_run_finish(const RunState& state) {
    return report_.on_run_finish(state);
}

}  // namespace runner
