/*
 * Drives the iterations of a repeated run through one formatter, bracketing each with
 * on_iteration_start and on_iteration_finish, then calling on_iterations_finish once at the end.
 * ActiveScope sets a file-scope pointer for the length of run_repeated. Through it, end_repeated,
 * the fatal-event callback given to run_cases_over, can close the iterations in the report and
 * call the caller's ending before the process ends.
 */
#include <runner/entry/repeated_runs.hpp>

#include <optional>
#include <string>

#include <runner/execution/run_cases.hpp>
#include <runner/execution/shuffle.hpp>

namespace runner {
namespace {

// For example, iteration 2 of times 5 gives "iteration 2 of 5\n"; until-fail gives "iteration 2
// (until one fails)\n".
std::string iteration_line(std::uint64_t iteration, Repeat repeat) {
    std::string line = "iteration " + std::to_string(iteration);
    line.append(repeat.until_fail() ? " (until one fails)" : " of " + std::to_string(repeat.times));
    line.push_back('\n');
    return line;
}

std::string stop_line(std::uint64_t iteration, std::optional<std::uint64_t> seed) {
    std::string line = "\nstopped at iteration " + std::to_string(iteration) + ", which failed";
    if (seed)
        line.append(" (shuffle seed: " + std::to_string(*seed) + ")");
    line.push_back('\n');
    return line;
}

// The repeated run in progress, for an event that ends one of its iterations early.
struct Active {
    ReportFormatter& formatter;
    RunEnding next;
};
const Active* active = nullptr;

// Reached only through run_cases_over inside run_repeated, so active is set. The report is closed
// only if the earlier reports succeeded, and the caller's ending sees the first error.
void end_repeated(const IoStatus& reports, const FatalEvent& event) {
    IoStatus status = reports;
    if (status)
        status = active->formatter.on_iterations_finish();
    if (active->next != nullptr)
        active->next(status, event);
    end_by_fatal_event(event);
}

class ActiveScope {
  public:
    explicit ActiveScope(const Active& run) { active = &run; }
    ~ActiveScope() { active = nullptr; }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;
};

}  // namespace

IoResult<bool> run_repeated(const RunOptions& options, std::span<const TestCase> cases,
                            std::uint64_t concurrency, Repeat repeat,
                            const RepeatedReports& reports, RunEnding ending) {
    const Active run{reports.formatter, ending};
    const ActiveScope scope(run);
    bool passed = true;
    for (std::uint64_t iteration = 1; repeat.until_fail() || iteration <= repeat.times;
         ++iteration) {
        RunOptions this_run = options;
        // The options are copied each iteration, so a seed drawn from the time is fresh every
        // time, while a seed given in the options stays fixed.
        if (this_run.shuffle && !this_run.shuffle_seed)
            this_run.shuffle_seed = time_shuffle_seed();
        if (reports.iteration_lines != nullptr)
            RUNNER_TRY(reports.iteration_lines->write(iteration_line(iteration, repeat)));
        const Iteration this_iteration{
            iteration, repeat.until_fail() ? std::nullopt : std::optional(repeat.times),
            this_run.shuffle_seed};
        RUNNER_TRY(reports.formatter.on_iteration_start(this_iteration));
        const IoResult<bool> result =
            run_cases_over(this_run, cases, reports.formatter, concurrency, {}, &end_repeated);
        if (!result)
            return result.error();
        RUNNER_TRY(reports.formatter.on_iteration_finish(this_iteration, result.value()));
        // In a fixed-count run a failure is recorded but the rest of the iterations still run;
        // until-fail writes the stop line and breaks.
        if (result.value())
            continue;
        passed = false;
        if (repeat.until_fail()) {
            RUNNER_TRY(reports.stop_line.write(stop_line(iteration, this_run.shuffle_seed)));
            break;
        }
    }
    RUNNER_TRY(reports.formatter.on_iterations_finish());
    return passed;
}

}  // namespace runner
