#include <runner/core/completed_test.hpp>
#include <runner/execution/run_cases.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include <runner/base/capture_buffer.hpp>
#include <runner/base/fatal_events.hpp>
#include <runner/base/threads.hpp>
#include <runner/execution/bench.hpp>
#include <runner/execution/ending_message.hpp>
#include <runner/execution/panic.hpp>
#include <runner/execution/result_queue.hpp>
#include <runner/execution/select_cases.hpp>
#include <runner/execution/shuffle.hpp>

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting run looks for an event that ends it early.
constexpr auto fatal_event_poll = std::chrono::milliseconds(50);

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

// Ends the process as the event asks; an error of the reports is lost with it.
[[noreturn]] void end_after_fatal_event(const IoStatus& /*reports*/, const FatalEvent& event) {
    end_by_fatal_event(event);
}

// A benchmark that does not run as one runs its body once, as a test.
TestBody run_once(const BenchFn& bench) {
    return TestBody::static_test([bench] {
        run_bench_once(bench);
        return TestFnResult{};
    });
}

class RunLoop;
// The run that holds fatal events back, for an event that rises on the main thread.
RunLoop* active_loop = nullptr;

// The main thread's side of a run: starts cases, waits for results, and hands
// every event to the formatter and the state, in order. An event that ends the run
// early (a crash, exit(), an interrupt) ends it here too: what is still running is
// delivered as failed and the run finishes as usual before the process ends.
class RunLoop {
  public:
    RunLoop(const RunOptions& options, ReportFormatter& formatter, RunState& state,
            std::uint64_t concurrency, const RunSeams& seams, Clock::time_point start,
            RunEnding ending)
        : options_(options),
          formatter_(formatter),
          state_(state),
          concurrency_(concurrency),
          seams_(seams),
          start_(start),
          ending_(ending),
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

        RUNNER_TRY(arm());
        const IoStatus status = run_lists(selected, tests, benches);
        settle();
        return status;
    }

  private:
    struct Running {
        TestDescriptor desc;
        std::shared_ptr<CaptureBuffer> capture;
        std::optional<WorkerHandle> worker;
        Clock::time_point started;
        std::uint64_t order;  // the how-manieth case started
    };
    struct Notice {
        std::uint64_t id;
        Clock::time_point at;
    };

    IoStatus run_lists(std::vector<TestCase>& cases, std::deque<std::uint64_t>& tests,
                       const std::vector<std::uint64_t>& benches) {
        const bool force_ignore = !options_.run_tests;
        bool stopped = false;
        if (concurrency_ == 1)
            RUNNER_TRY(run_sequential(cases, tests, force_ignore, stopped));
        else
            RUNNER_TRY(run_parallel(cases, tests, force_ignore, stopped));
        if (options_.run_benchmarks && !stopped)
            RUNNER_TRY(run_benchmarks(cases, benches));
        return {};
    }

    IoStatus run_sequential(std::vector<TestCase>& cases, const std::deque<std::uint64_t>& tests,
                            bool force_ignore, bool& stopped) {
        for (const std::uint64_t id : tests) {
            RUNNER_TRY(start(cases, id, force_ignore));
            IoResult<CompletedTest> result = next_result();
            if (!result)
                return result.error();
            const bool stop = options_.fail_fast && result.value().outcome.is_failure();
            RUNNER_TRY(finish(std::move(result.value())));
            if (stop) {
                stopped = true;
                break;
            }
        }
        return {};
    }

    IoStatus run_parallel(std::vector<TestCase>& cases, std::deque<std::uint64_t>& tests,
                          bool force_ignore, bool& stopped) {
        std::uint64_t in_flight = 0;
        while (in_flight > 0 || !tests.empty()) {
            while (in_flight < concurrency_ && !tests.empty()) {
                const std::uint64_t id = tests.front();
                tests.pop_front();
                const Clock::time_point notice_at = Clock::now() + seams_.long_running_after;
                RUNNER_TRY(start(cases, id, force_ignore));
                notices_.push_back({id, notice_at});
                ++in_flight;
            }

            IoResult<CompletedTest> result = next_result();
            if (!result)
                return result.error();
            const bool stop = options_.fail_fast && result.value().outcome.is_failure();
            RUNNER_TRY(finish(std::move(result.value())));
            --in_flight;
            if (stop) {
                // Cases still in flight are abandoned: their results are never read, and
                // their threads release what they hold when they end.
                abandon_running();
                stopped = true;
                break;
            }
        }
        return {};
    }

    IoStatus run_benchmarks(std::vector<TestCase>& cases,
                            const std::vector<std::uint64_t>& benches) {
        for (const std::uint64_t id : benches) {
            RUNNER_TRY(start(cases, id, false));
            IoResult<CompletedTest> result = next_result();
            if (!result)
                return result.error();
            RUNNER_TRY(finish(std::move(result.value())));
        }
        return {};
    }

    // Sends the case-start event and starts the case; it counts as running until its
    // result is delivered.
    IoStatus start(std::vector<TestCase>& cases, std::uint64_t id, bool force_ignore) {
        RUNNER_TRY(formatter_.on_test_start(cases[id].desc));
        auto capture = std::make_shared<CaptureBuffer>();
        // Entered first: a case that runs on this thread may end the run while it runs.
        const auto entry = running_
                               .insert_or_assign(id, Running{cases[id].desc, capture, std::nullopt,
                                                             Clock::now(), started_++})
                               .first;
        entry->second.worker = start_case(std::move(cases[id]), id, force_ignore, options_,
                                          results_, seams_.execution, std::move(capture));
        return {};
    }

    // The next result of a running case: one that arrived, or one that the time limit
    // gave. Results of abandoned cases are dropped; an event that ends the run ends it.
    IoResult<CompletedTest> next_result() {
        while (true) {
            if (const std::optional<FatalEvent> event = held_fatal_event())
                end_early(*event);
            const Clock::time_point look_again = Clock::now() + fatal_event_poll;
            const std::optional<Clock::time_point> deadline = next_deadline();
            if (std::optional<CompletedTest> result = results_->receive_until(
                    deadline ? std::min(*deadline, look_again) : look_again)) {
                if (running_.contains(result->id))
                    return std::move(*result);
                continue;
            }
            const Clock::time_point now = Clock::now();
            if (std::optional<CompletedTest> timed_out = take_timed_out(now))
                return std::move(*timed_out);
            RUNNER_TRY(send_notices(now));
        }
    }

    std::optional<Clock::time_point> next_deadline() const {
        std::optional<Clock::time_point> deadline;
        if (!notices_.empty())
            deadline = notices_.front().at;
        if (options_.case_time_limit)
            for (const auto& [id, running] : running_) {
                const Clock::time_point limit = limit_of(running);
                if (!deadline || limit < *deadline)
                    deadline = limit;
            }
        return deadline;
    }

    // When the case's time is up; a limit beyond the clock's range never passes.
    Clock::time_point limit_of(const Running& running) const {
        const std::chrono::seconds limit = *options_.case_time_limit;
        if (limit >= std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max() -
                                                                      running.started))
            return Clock::time_point::max();
        return running.started + limit;
    }

    // The time of a case that ends without a result of its own, when cases are timed.
    std::optional<std::chrono::nanoseconds> time_so_far(const Running& running,
                                                        Clock::time_point now) const {
        if (!options_.time_options && !options_.measure_times)
            return std::nullopt;
        return now - running.started;
    }

    // A case past the time limit: failed with what it printed so far, its thread let go.
    std::optional<CompletedTest> take_timed_out(Clock::time_point now) {
        if (!options_.case_time_limit)
            return std::nullopt;
        for (auto it = running_.begin(); it != running_.end(); ++it) {
            if (limit_of(it->second) > now)
                continue;
            Running running = std::move(it->second);
            const std::uint64_t id = it->first;
            running_.erase(it);
            if (running.worker)
                detach_thread(running.worker->thread());
            const std::optional<std::chrono::nanoseconds> exec_time = time_so_far(running, now);
            return CompletedTest{
                id, std::move(running.desc),
                TestOutcome::failed_with_message(
                    "timed out after " + std::to_string(options_.case_time_limit->count()) + " s"),
                exec_time, running.capture->close()};
        }
        return std::nullopt;
    }

    IoStatus send_notices(Clock::time_point now) {
        while (!notices_.empty() && notices_.front().at <= now) {
            const auto it = running_.find(notices_.front().id);
            notices_.pop_front();
            if (it != running_.end())
                RUNNER_TRY(formatter_.on_timeout(it->second.desc));
        }
        return {};
    }

    // Joins the case's worker and delivers its result.
    IoStatus finish(CompletedTest&& result) {
        std::optional<WorkerHandle> worker;
        if (const auto it = running_.find(result.id); it != running_.end()) {
            worker = std::move(it->second.worker);
            running_.erase(it);
        }
        join_case(std::move(worker), result);
        return deliver(std::move(result));
    }

    IoStatus deliver(CompletedTest&& result) {
        RUNNER_TRY(formatter_.on_result(result.desc, result.outcome, result.exec_time,
                                        result.output, state_));
        state_.count(std::move(result));
        return {};
    }

    void abandon_running() {
        for (auto& [id, abandoned] : running_)
            if (abandoned.worker)
                detach_thread(abandoned.worker->thread());
        running_.clear();
    }

    IoStatus arm() {
        RUNNER_TRY(arm_fatal_events(&end_early_on_main_thread, seams_.ending_grace));
        active_loop = this;
        return {};
    }

    static void end_early_on_main_thread(const FatalEvent& event) {
        if (active_loop != nullptr)
            active_loop->end_early(event);
    }

    // Stops holding events back; one held before that still ends the run here.
    void settle() {
        active_loop = nullptr;
        if (disarm_fatal_events())
            return;
        while (true) {
            if (const std::optional<FatalEvent> event = held_fatal_event())
                end_early(*event);
            std::this_thread::yield();
        }
    }

    // Completes the run after an event that ends it early, then ends the process as
    // the event asks.
    [[noreturn]] void end_early(const FatalEvent& event) {
        ending_(complete(event), event);
        end_by_fatal_event(event);  // `ending` never returns; this holds should it do so
    }

    IoStatus complete(const FatalEvent& event) {
        // Results already sent are real ones. Their workers are not joined: one may
        // wait for a lock that the crashed thread holds.
        while (std::optional<CompletedTest> result = results_->try_receive()) {
            const auto it = running_.find(result->id);
            if (it == running_.end())
                continue;
            running_.erase(it);
            RUNNER_TRY(deliver(std::move(*result)));
        }
        // The case that raised the event first, then the others in the order they started.
        const std::uint64_t raiser = event.case_tag - 1;  // wraps for none
        std::vector<std::pair<std::uint64_t, Running*>> order;
        for (auto& [id, running] : running_)
            order.emplace_back(id, &running);
        std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
            return std::pair(a.first != raiser, a.second->order) <
                   std::pair(b.first != raiser, b.second->order);
        });
        const Clock::time_point now = Clock::now();
        for (auto& [id, running] : order) {
            const std::optional<std::chrono::nanoseconds> exec_time = time_so_far(*running, now);
            std::string output = running->capture->try_take().value_or(std::string());
            RUNNER_TRY(deliver(
                CompletedTest{id, running->desc,
                              TestOutcome::failed_with_message(ending_message(event, id == raiser)),
                              exec_time, std::move(output)}));
        }
        running_.clear();
        state_.exec_time = now - start_;
        const IoResult<bool> finished = formatter_.on_run_finish(state_);
        if (!finished)
            return finished.error();
        return {};
    }

    const RunOptions& options_;
    ReportFormatter& formatter_;
    RunState& state_;
    const std::uint64_t concurrency_;
    const RunSeams& seams_;
    const Clock::time_point start_;
    const RunEnding ending_;
    // Shared with the workers, so that abandoned ones can still send.
    std::shared_ptr<ResultQueue> results_;
    std::unordered_map<std::uint64_t, Running> running_;
    std::deque<Notice> notices_;  // started in order, so ordered by time
    std::uint64_t started_ = 0;
};

}  // namespace

IoResult<bool> run_cases_with(const RunOptions& options, std::vector<TestCase> cases,
                              ReportFormatter& formatter, std::uint64_t concurrency,
                              const RunSeams& seams, RunEnding ending) {
    RunState state;
    state.show_output = options.show_output;
    const Clock::time_point start = Clock::now();
    RunLoop loop(options, formatter, state, std::max<std::uint64_t>(concurrency, 1), seams, start,
                 ending != nullptr ? ending : &end_after_fatal_event);
    RUNNER_TRY(loop.run(std::move(cases)));
    state.exec_time = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    return formatter.on_run_finish(state);
}

}  // namespace runner
