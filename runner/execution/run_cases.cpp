#include <runner/execution/run_cases.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include <runner/base/threads.hpp>
#include <runner/execution/bench.hpp>
#include <runner/execution/panic.hpp>
#include <runner/execution/result_queue.hpp>
#include <runner/execution/select_cases.hpp>
#include <runner/execution/shuffle.hpp>

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;

std::optional<std::uint64_t> run_seed(const RunOptions& options) {
    if (options.shuffle_seed)
        return options.shuffle_seed;
    if (!options.shuffle)
        return std::nullopt;
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    if (since_epoch.count() < 0)
        panic("Failed to get system time: the system clock is set before 1970-01-01 00:00:00 UTC");
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
}

// A benchmark that does not run as one runs its body once, as a test.
TestBody run_once(const BenchFn& bench) {
    return TestBody::static_test([bench] {
        run_bench_once(bench);
        return TestFnResult{};
    });
}

// The main thread's side of a run: starts cases, waits for results, and hands
// every event to the formatter and the state, in order.
class RunLoop {
  public:
    RunLoop(const RunOptions& options, ReportFormatter& formatter, RunState& state,
            std::uint64_t concurrency, const RunSeams& seams)
        : options_(options),
          formatter_(formatter),
          state_(state),
          concurrency_(concurrency),
          seams_(seams),
          results_(std::make_shared<ResultQueue>()) {}

    IoStatus run(std::vector<TestCase> cases) {
        const std::size_t handed = cases.size();
        std::vector<TestCase> selected = select_cases(options_, std::move(cases));

        // A case's id is its place in the selection; the lists hold ids, and a case
        // leaves the selection only when it starts, so that no copy of the table is
        // made on the way.
        std::deque<std::uint64_t> tests;
        std::vector<std::uint64_t> benches;
        for (std::uint64_t id = 0; id < selected.size(); ++id) {
            TestCase& test = selected[id];
            if (test.body.is_bench() && !options_.run_benchmarks)
                test.body = run_once(test.body.bench());
            const bool bench = test.body.is_bench();
            test.desc.padding = bench ? NamePadding::pad_on_right : NamePadding::none;
            if (bench)
                benches.push_back(id);
            else
                tests.push_back(id);
        }

        state_.filtered_out = handed - selected.size();
        const std::optional<std::uint64_t> seed = run_seed(options_);
        state_.total = selected.size();
        // Most cases pass; the list then never moves its entries while it grows.
        state_.successes.reserve(selected.size());
        RUNNER_TRY(formatter_.on_run_start(selected.size(), seed));

        if (seed)
            shuffle_by(*seed, tests, [&](std::uint64_t id) -> const TestDescriptor& {
                return selected[id].desc;
            });

        const bool force_ignore = !options_.run_tests;
        bool stopped = false;
        if (concurrency_ == 1)
            RUNNER_TRY(run_sequential(selected, tests, force_ignore, stopped));
        else
            RUNNER_TRY(run_parallel(selected, tests, force_ignore, stopped));
        if (options_.run_benchmarks && !stopped)
            RUNNER_TRY(run_benchmarks(selected, benches));
        return {};
    }

  private:
    IoStatus run_sequential(std::vector<TestCase>& cases, const std::deque<std::uint64_t>& tests,
                            bool force_ignore, bool& stopped) {
        for (const std::uint64_t id : tests) {
            RUNNER_TRY(formatter_.on_test_start(cases[id].desc));
            auto worker = start_case(std::move(cases[id]), id, force_ignore, options_, results_,
                                     seams_.execution);
            CompletedTest result = results_->receive();
            join_case(std::move(worker), result);
            const bool stop = options_.fail_fast && result.outcome.is_failure();
            RUNNER_TRY(deliver(std::move(result)));
            if (stop) {
                stopped = true;
                break;
            }
        }
        return {};
    }

    struct Running {
        TestDescriptor desc;  // for the long-running notice
        std::optional<WorkerHandle> worker;
    };
    struct Deadline {
        std::uint64_t id;
        Clock::time_point at;
    };

    IoStatus run_parallel(std::vector<TestCase>& cases, std::deque<std::uint64_t>& tests,
                          bool force_ignore, bool& stopped) {
        std::unordered_map<std::uint64_t, Running> running;
        std::deque<Deadline> deadlines;  // started in order, so ordered by deadline
        std::uint64_t in_flight = 0;
        while (in_flight > 0 || !tests.empty()) {
            while (in_flight < concurrency_ && !tests.empty()) {
                const std::uint64_t id = tests.front();
                tests.pop_front();
                const Clock::time_point deadline = Clock::now() + seams_.long_running_after;
                RUNNER_TRY(formatter_.on_test_start(cases[id].desc));
                TestDescriptor desc = cases[id].desc;
                auto worker = start_case(std::move(cases[id]), id, force_ignore, options_, results_,
                                         seams_.execution);
                running.insert_or_assign(id, Running{std::move(desc), std::move(worker)});
                deadlines.push_back({id, deadline});
                ++in_flight;
            }

            std::optional<CompletedTest> result;
            while (!result) {
                if (deadlines.empty()) {
                    result = results_->receive();
                    break;
                }
                result = results_->receive_until(deadlines.front().at);
                const Clock::time_point now = Clock::now();
                while (!deadlines.empty() && deadlines.front().at <= now) {
                    const auto it = running.find(deadlines.front().id);
                    deadlines.pop_front();
                    if (it != running.end())
                        RUNNER_TRY(formatter_.on_timeout(it->second.desc));
                }
            }

            std::optional<WorkerHandle> worker;
            if (const auto it = running.find(result->id); it != running.end()) {
                worker = std::move(it->second.worker);
                running.erase(it);
            }
            join_case(std::move(worker), *result);
            const bool stop = options_.fail_fast && result->outcome.is_failure();
            RUNNER_TRY(deliver(std::move(*result)));
            --in_flight;
            if (stop) {
                // Cases still in flight are abandoned: their results are never read, and
                // their threads release what they hold when they end.
                for (auto& [id, abandoned] : running)
                    if (abandoned.worker)
                        detach_thread(abandoned.worker->thread());
                stopped = true;
                break;
            }
        }
        return {};
    }

    IoStatus run_benchmarks(std::vector<TestCase>& cases,
                            const std::vector<std::uint64_t>& benches) {
        for (const std::uint64_t id : benches) {
            RUNNER_TRY(formatter_.on_test_start(cases[id].desc));
            auto worker =
                start_case(std::move(cases[id]), id, false, options_, results_, seams_.execution);
            CompletedTest result = results_->receive();
            join_case(std::move(worker), result);
            RUNNER_TRY(deliver(std::move(result)));
        }
        return {};
    }

    IoStatus deliver(CompletedTest&& result) {
        RUNNER_TRY(formatter_.on_result(result.desc, result.outcome, result.exec_time,
                                        result.output, state_));
        state_.count(std::move(result));
        return {};
    }

    const RunOptions& options_;
    ReportFormatter& formatter_;
    RunState& state_;
    const std::uint64_t concurrency_;
    const RunSeams& seams_;
    // Shared with the workers, so that abandoned ones can still send.
    std::shared_ptr<ResultQueue> results_;
};

}  // namespace

IoResult<bool> run_cases_with(const RunOptions& options, std::vector<TestCase> cases,
                              ReportFormatter& formatter, std::uint64_t concurrency,
                              const RunSeams& seams) {
    RunState state;
    state.show_output = options.show_output;
    const Clock::time_point start = Clock::now();
    RunLoop loop(options, formatter, state, std::max<std::uint64_t>(concurrency, 1), seams);
    RUNNER_TRY(loop.run(std::move(cases)));
    state.exec_time = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    return formatter.on_run_finish(state);
}

}  // namespace runner
