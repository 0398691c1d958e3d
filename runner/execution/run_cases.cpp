#include <runner/core/completed_test.hpp>
#include <runner/execution/run_cases.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include <runner/base/forked_child.hpp>
#include <runner/execution/bench.hpp>
#include <runner/execution/case_deadlines.hpp>
#include <runner/execution/case_order.hpp>
#include <runner/execution/case_starter.hpp>
#include <runner/execution/fault_ending.hpp>
#include <runner/execution/process_case_starter.hpp>
#include <runner/execution/run_events.hpp>
#include <runner/execution/running_cases.hpp>
#include <runner/execution/schedule_cases.hpp>
#include <runner/execution/select_cases.hpp>
#include <runner/execution/shuffle.hpp>

namespace runner {
namespace {

std::optional<std::uint64_t> run_seed(const RunOptions& options) {
    if (options.shuffle_seed)
        return options.shuffle_seed;
    if (!options.shuffle)
        return std::nullopt;
    return time_shuffle_seed();
}

// The cases a run shows and runs, by id. A case's id is its place in the selection.
// The selection points into the table: a case the run shows or runs as it stands is
// never copied, only one whose descriptor or body the run changes.
class RunCases {
  public:
    RunCases(const RunOptions& options, std::span<const TestCase> table) : options_(options) {
        if (selects_whole_table(options_) &&
            std::none_of(table.begin(), table.end(),
                         [&](const TestCase& test) { return runs_changed(test); }))
            selection_.take_table(table);
        else
            selection_.take_list(select_cases(options_, table));
        for (std::uint64_t id = 0; id < selection_.size(); ++id) {
            const TestCase& test = selection_[id];
            if (runs_changed(test)) {
                // Not make_shared: see keeper().
                if (!own_cases_)
                    own_cases_.reset(new std::deque<TestCase>());
                TestCase& own = own_cases_->emplace_back(test);
                if (!runs_as_bench(test) && own.body.is_bench())
                    own.body = bench_as_test(own.body.bench());
                own.desc.padding = padding_of(test);
                own.desc.ignore = selected_as_ignored(options_, test.desc);
                selection_.replace(id, own);
            }
            if (runs_as_bench(test))
                benches_.push_back(id);
        }
    }
    RunCases(const RunCases&) = delete;
    RunCases& operator=(const RunCases&) = delete;

    const Selection& selection() const { return selection_; }
    // The benchmarks that run as such, after the tests, in selection order.
    const std::vector<std::uint64_t>& benches() const { return benches_; }

    // What keeps the cases alive for the workers that the run lets go: the table's
    // keeper, and the run's own copies, which would otherwise end with the run.
    std::shared_ptr<const void> keeper(std::shared_ptr<const void> table_keeper) const {
        if (!own_cases_)
            return table_keeper;
        using Both = std::pair<std::shared_ptr<const void>, std::shared_ptr<const void>>;
        // Not make_shared: each of its instantiations compares type_info, and one more
        // here made the MinGW compiler emit that comparison out of line in C++23, which
        // clashes at link time with the C library's own copy that a C++20 program of
        // the installed runner pulls in.
        return std::shared_ptr<const Both>(new Both(std::move(table_keeper), own_cases_));
    }

  private:
    bool runs_as_bench(const TestCase& test) const {
        return test.body.is_bench() && options_.run_benchmarks;
    }
    NamePadding padding_of(const TestCase& test) const {
        return runs_as_bench(test) ? NamePadding::pad_on_right : NamePadding::none;
    }
    // Whether the run shows or runs the case otherwise than the table has it: a
    // benchmark run once as a test, a benchmark's name padded, an ignore flag cleared.
    bool runs_changed(const TestCase& test) const {
        return test.body.is_bench() != runs_as_bench(test) ||
               test.desc.padding != padding_of(test) ||
               test.desc.ignore != selected_as_ignored(options_, test.desc);
    }

    const RunOptions& options_;
    Selection selection_;
    std::shared_ptr<std::deque<TestCase>> own_cases_;  // a deque never moves them
    std::vector<std::uint64_t> benches_;
};

}  // namespace

IoResult<bool> run_cases_over(const RunOptions& options, std::span<const TestCase> table,
                              ReportFormatter& formatter, std::uint64_t concurrency,
                              const RunSeams& seams, RunEnding ending,
                              std::shared_ptr<const void> keep_alive) {
    record_run_process();
    RunState state;
    state.show_output = options.show_output;
    state.retries = options.retries;
    const RunClock::time_point start = RunClock::now();
    ThreadCaseStarter threads(options, seams.execution);
    ProcessCaseStarter processes(options, seams.execution);
    CaseStarter& starter = options.isolation == Isolation::process
                               ? static_cast<CaseStarter&>(processes)
                               : static_cast<CaseStarter&>(threads);

    const RunCases cases(options, table);
    const Selection& selection = cases.selection();
    state.filtered_out = table.size() - selection.size();
    const std::optional<std::uint64_t> seed = run_seed(options);
    state.total = selection.size();
    // Most cases pass; the list then never moves its entries while it grows.
    if (state.show_output)
        state.successes.reserve(selection.size());
    RUNNER_TRY(formatter.on_run_start(selection.size(), seed));

    TestOrder tests(selection);
    if (seed)
        tests.shuffle(*seed);

    RunningCases running(times_cases(options));
    running.reserve(std::min<std::uint64_t>(concurrency, selection.size()));
    CaseDeadlines deadlines(seams.long_running_after, options.case_time_limit);
    RunEvents events(formatter, state, selection);
    FaultEnding fault_ending(events, running, starter, ending, start);
    Scheduler scheduler(options, selection, std::max<std::uint64_t>(concurrency, 1),
                        {running, starter, deadlines, fault_ending, events},
                        cases.keeper(std::move(keep_alive)));

    RUNNER_TRY(fault_ending.arm(seams.ending_grace));
    const IoStatus status = scheduler.run(tests, cases.benches());
    scheduler.join_ended();
    fault_ending.settle();
    RUNNER_TRY(status);
    return events.finish(
        std::chrono::duration_cast<std::chrono::nanoseconds>(RunClock::now() - start));
}

IoResult<bool> run_cases_with(const RunOptions& options, std::vector<TestCase> cases,
                              ReportFormatter& formatter, std::uint64_t concurrency,
                              const RunSeams& seams, RunEnding ending) {
    auto owned = std::make_shared<const std::vector<TestCase>>(std::move(cases));
    return run_cases_over(options, *owned, formatter, concurrency, seams, ending, owned);
}

}  // namespace runner
