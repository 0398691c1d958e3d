#include <runner/core/completed_test.hpp>
#include <runner/execution/run_cases.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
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

// The selected cases by id: the table itself when the run takes every case as it
// stands (no list of its own, whatever the table's size), otherwise a list of the
// table's entries and of the run's own copies.
class Selection {
  public:
    void take_table(std::span<const TestCase> table) { table_ = table; }
    void take_list(std::vector<const TestCase*> list) {
        list_ = std::move(list);
        listed_ = true;
    }
    // Puts the run's own copy in a listed case's place.
    void replace(std::uint64_t id, const TestCase& own) { list_[id] = &own; }

    std::size_t size() const { return listed_ ? list_.size() : table_.size(); }
    const TestCase& operator[](std::uint64_t id) const { return listed_ ? *list_[id] : table_[id]; }

  private:
    std::span<const TestCase> table_;
    std::vector<const TestCase*> list_;
    bool listed_ = false;
};

// The ids of the tests in the order they run: the selection's own order, skipping
// the benchmarks that run after them, kept as a place in the selection (no list of
// its own, whatever the run's size), or a shuffled list.
class TestOrder {
  public:
    explicit TestOrder(const Selection& cases) : cases_(cases) { skip_benchmarks(); }

    void shuffle(std::uint64_t seed) {
        for (; next_ < cases_.size(); ++next_)
            if (!cases_[next_].body.is_bench())
                shuffled_.push_back(next_);
        shuffle_by(seed, shuffled_,
                   [&](std::uint64_t id) -> const TestDescriptor& { return cases_[id].desc; });
    }

    bool empty() const { return next_ == cases_.size() && taken_ == shuffled_.size(); }

    std::uint64_t take() {
        if (taken_ < shuffled_.size())
            return shuffled_[taken_++];
        const std::uint64_t id = next_++;
        skip_benchmarks();
        return id;
    }

  private:
    void skip_benchmarks() {
        while (next_ < cases_.size() && cases_[next_].body.is_bench())
            ++next_;
    }

    const Selection& cases_;
    std::uint64_t next_ = 0;
    std::vector<std::uint64_t> shuffled_;
    std::size_t taken_ = 0;
};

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
            RunEnding ending, std::shared_ptr<const void> keep_alive)
        : options_(options),
          formatter_(formatter),
          state_(state),
          concurrency_(concurrency),
          seams_(seams),
          start_(start),
          ending_(ending),
          results_(std::make_shared<ResultQueue>()),
          keep_alive_(std::move(keep_alive)) {}

    IoStatus run(std::span<const TestCase> table) {
        // A case's id is its place in the selection; the lists hold ids. The selection
        // points into the table: a case the run shows or runs as it stands is never
        // copied, only one whose descriptor or body the run changes.
        std::vector<std::uint64_t> benches;
        if (selects_whole_table(options_) &&
            std::none_of(table.begin(), table.end(),
                         [&](const TestCase& test) { return runs_changed(test); }))
            cases_.take_table(table);
        else
            cases_.take_list(select_cases(options_, table));
        for (std::uint64_t id = 0; id < cases_.size(); ++id) {
            const TestCase& test = cases_[id];
            if (runs_changed(test)) {
                TestCase& own = own_cases_.emplace_back(test);
                if (!runs_as_bench(test) && own.body.is_bench())
                    own.body = run_once(own.body.bench());
                own.desc.padding = padding_of(test);
                own.desc.ignore = selected_as_ignored(options_, test.desc);
                cases_.replace(id, own);
            }
            if (runs_as_bench(test))
                benches.push_back(id);
        }

        state_.filtered_out = table.size() - cases_.size();
        const std::optional<std::uint64_t> seed = run_seed(options_);
        state_.total = cases_.size();
        // Most cases pass; the list then never moves its entries while it grows.
        if (state_.show_output)
            state_.successes.reserve(cases_.size());
        RUNNER_TRY(formatter_.on_run_start(cases_.size(), seed));

        TestOrder tests(cases_);
        if (seed)
            tests.shuffle(*seed);

        RUNNER_TRY(arm());
        const IoStatus status = run_lists(tests, benches);
        join_ended(0);
        settle();
        return status;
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

    struct Running {
        std::uint64_t id;
        std::shared_ptr<CaptureBuffer> capture;
        std::optional<WorkerHandle> worker;
        Clock::time_point started;
        std::uint64_t order;  // the how-manieth case started
    };
    struct Notice {
        std::uint64_t id;
        Clock::time_point at;
    };

    IoStatus run_lists(TestOrder& tests, const std::vector<std::uint64_t>& benches) {
        const bool force_ignore = !options_.run_tests;
        bool stopped = false;
        if (concurrency_ == 1)
            RUNNER_TRY(run_sequential(tests, force_ignore, stopped));
        else
            RUNNER_TRY(run_parallel(tests, force_ignore, stopped));
        if (options_.run_benchmarks && !stopped)
            RUNNER_TRY(run_benchmarks(benches));
        return {};
    }

    IoStatus run_sequential(TestOrder& tests, bool force_ignore, bool& stopped) {
        while (!tests.empty()) {
            const std::uint64_t id = tests.take();
            RUNNER_TRY(start(id, force_ignore));
            RUNNER_TRY(next_result(result_));
            const bool stop = options_.fail_fast && result_.outcome.is_failure();
            RUNNER_TRY(finish(std::move(result_)));
            if (stop) {
                stopped = true;
                break;
            }
        }
        return {};
    }

    IoStatus run_parallel(TestOrder& tests, bool force_ignore, bool& stopped) {
        std::uint64_t in_flight = 0;
        while (in_flight > 0 || !tests.empty()) {
            while (in_flight < concurrency_ && !tests.empty()) {
                const std::uint64_t id = tests.take();
                const Clock::time_point now = Clock::now();
                RUNNER_TRY(start(id, force_ignore, now));
                notices_.push_back({id, now + seams_.long_running_after});
                ++in_flight;
            }

            RUNNER_TRY(next_result(result_));
            const bool stop = options_.fail_fast && result_.outcome.is_failure();
            RUNNER_TRY(finish(std::move(result_)));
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

    IoStatus run_benchmarks(const std::vector<std::uint64_t>& benches) {
        for (const std::uint64_t id : benches) {
            RUNNER_TRY(start(id, false));
            RUNNER_TRY(next_result(result_));
            RUNNER_TRY(finish(std::move(result_)));
        }
        return {};
    }

    // Sends the case-start event and starts the case; it counts as running until its
    // result is delivered.
    IoStatus start(std::uint64_t id, bool force_ignore, Clock::time_point now = Clock::now()) {
        const TestCase& test = cases_[id];
        RUNNER_TRY(formatter_.on_test_start(test.desc));
        std::shared_ptr<CaptureBuffer> capture = take_capture();
        // Entered first: a case that runs on this thread may end the run while it runs.
        const std::size_t place = running_.size();
        running_.push_back(Running{id, capture, std::nullopt, now, started_++});
        std::optional<WorkerHandle> worker =
            start_case(CaseRef(test.desc, test.body, keep_alive_), id, force_ignore, options_,
                       results_, seams_.execution, std::move(capture), &pool_);
        running_[place].worker = std::move(worker);
        return {};
    }

    std::shared_ptr<CaptureBuffer> take_capture() {
        if (spare_captures_.empty())
            return std::make_shared<CaptureBuffer>();
        std::shared_ptr<CaptureBuffer> capture = std::move(spare_captures_.back());
        spare_captures_.pop_back();
        return capture;
    }

    // A joined case's buffer serves the next case, unless a thread it started still
    // holds it.
    void keep_capture(std::shared_ptr<CaptureBuffer> capture) {
        if (capture.use_count() != 1)
            return;
        capture->reopen();
        spare_captures_.push_back(std::move(capture));
    }

    // The running case of that id, or null.
    Running* find_running(std::uint64_t id) {
        for (Running& running : running_)
            if (running.id == id)
                return &running;
        return nullptr;
    }

    // Takes the case out of the running ones; their order does not matter.
    Running take_running(Running& running) {
        Running taken = std::move(running);
        if (&running != &running_.back())
            running = std::move(running_.back());
        running_.pop_back();
        return taken;
    }

    // The next result of a running case: one that arrived, or one that the time limit
    // gave. Results of abandoned cases are dropped; an event that ends the run ends it.
    IoStatus next_result(CompletedTest& result) {
        while (true) {
            if (const std::optional<FatalEvent> event = held_fatal_event())
                end_early(*event);
            // A result that is already there needs no clock and no wait.
            if (results_->try_receive(result)) {
                if (find_running(result.id) != nullptr)
                    return {};
                continue;
            }
            const Clock::time_point look_again = Clock::now() + fatal_event_poll;
            const std::optional<Clock::time_point> deadline = next_deadline();
            if (results_->receive_until(deadline ? std::min(*deadline, look_again) : look_again,
                                        result)) {
                if (find_running(result.id) != nullptr)
                    return {};
                continue;
            }
            const Clock::time_point now = Clock::now();
            if (std::optional<CompletedTest> timed_out = take_timed_out(now)) {
                result = std::move(*timed_out);
                return {};
            }
            RUNNER_TRY(send_notices(now));
        }
    }

    std::optional<Clock::time_point> next_deadline() const {
        std::optional<Clock::time_point> deadline;
        if (!notices_.empty())
            deadline = notices_.front().at;
        if (options_.case_time_limit)
            for (const Running& running : running_) {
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
        for (Running& candidate : running_) {
            if (limit_of(candidate) > now)
                continue;
            Running running = take_running(candidate);
            if (running.worker)
                running.worker->detach();
            const std::optional<std::chrono::nanoseconds> exec_time = time_so_far(running, now);
            return CompletedTest{
                running.id,
                TestOutcome::failed_with_message(
                    "timed out after " + std::to_string(options_.case_time_limit->count()) + " s"),
                exec_time, running.capture->close()};
        }
        return std::nullopt;
    }

    // Notices of cases that ended need no waiting for: cases end in about the order
    // they started, so the list stays as long as what runs, not as the run.
    void drop_settled_notices() {
        while (!notices_.empty() && find_running(notices_.front().id) == nullptr)
            notices_.pop_front();
    }

    IoStatus send_notices(Clock::time_point now) {
        while (!notices_.empty() && notices_.front().at <= now) {
            const std::uint64_t id = notices_.front().id;
            notices_.pop_front();
            if (find_running(id) != nullptr)
                RUNNER_TRY(formatter_.on_timeout(cases_[id].desc));
        }
        return {};
    }

    // Joins the case's worker and delivers its result.
    IoStatus finish(CompletedTest&& result) {
        Running* running = find_running(result.id);
        if (running == nullptr)
            return deliver(std::move(result));
        Running taken = take_running(*running);
        drop_settled_notices();
        if (taken.worker && result_final_when_sent(seams_.execution)) {
            // The worker is still on its way out: joined a few cases later, when it has
            // long ended, so that this thread does not wait for it now.
            ended_.push_back({std::move(*taken.worker), std::move(taken.capture)});
            join_ended(concurrency_);
        } else {
            join_case(std::move(taken.worker), result);
            keep_capture(std::move(taken.capture));
        }
        return deliver(std::move(result));
    }

    // Joins the ended workers, oldest first, until `keep` are left.
    void join_ended(std::size_t keep) {
        while (ended_.size() > keep) {
            Ended& oldest = ended_.front();
            CompletedTest unchanged;  // its result was final when sent
            join_case(std::move(oldest.worker), unchanged);
            keep_capture(std::move(oldest.capture));
            ended_.pop_front();
        }
    }

    IoStatus deliver(CompletedTest&& result) {
        const TestDescriptor& desc = cases_[result.id].desc;
        if (result.outcome.kind() != TestOutcome::Kind::ignored || result.outcome.message().empty())
            return deliver_as(desc, std::move(result));
        // A case that skipped itself shows its reason as its ignore message.
        TestDescriptor skipped = desc;
        skipped.ignore_message = result.outcome.message();
        result.outcome = TestOutcome::ignored();
        return deliver_as(skipped, std::move(result));
    }

    IoStatus deliver_as(const TestDescriptor& desc, CompletedTest&& result) {
        RUNNER_TRY(
            formatter_.on_result(desc, result.outcome, result.exec_time, result.output, state_));
        state_.count(desc, std::move(result));
        return {};
    }

    void abandon_running() {
        for (Running& abandoned : running_)
            if (abandoned.worker)
                abandoned.worker->detach();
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
            Running* running = find_running(result->id);
            if (running == nullptr)
                continue;
            // Not joined: its handle lets the worker go.
            (void)take_running(*running);
            RUNNER_TRY(deliver(std::move(*result)));
        }
        // The case that raised the event first, then the others in the order they started.
        const std::uint64_t raiser = event.case_tag - 1;  // wraps for none
        std::vector<std::pair<std::uint64_t, Running*>> order;
        for (Running& running : running_)
            order.emplace_back(running.id, &running);
        std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
            return std::pair(a.first != raiser, a.second->order) <
                   std::pair(b.first != raiser, b.second->order);
        });
        const Clock::time_point now = Clock::now();
        for (auto& [id, running] : order) {
            const std::optional<std::chrono::nanoseconds> exec_time = time_so_far(*running, now);
            std::string output = running->capture->try_take().value_or(std::string());
            RUNNER_TRY(deliver(CompletedTest{
                id, TestOutcome::failed_with_message(ending_message(event, id == raiser)),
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
    // Keeps the table alive for workers that were let go, when the run owns it.
    std::shared_ptr<const void> keep_alive_;
    // The selection, by id: the table's own entries, or the run's copy of one that it
    // shows or runs otherwise (a benchmark run once as a test, an ignore flag cleared).
    Selection cases_;
    std::deque<TestCase> own_cases_;  // a deque never moves them
    std::vector<Running> running_;    // at most as many as run at once
    CompletedTest result_;            // the result being delivered, its memory reused
    // Workers whose results were delivered, not joined yet.
    struct Ended {
        std::optional<WorkerHandle> worker;
        std::shared_ptr<CaptureBuffer> capture;
    };
    std::deque<Ended> ended_;
    WorkerPool pool_;
    std::vector<std::shared_ptr<CaptureBuffer>> spare_captures_;
    std::deque<Notice> notices_;  // started in order, so ordered by time
    std::uint64_t started_ = 0;
};

}  // namespace

IoResult<bool> run_cases_over(const RunOptions& options, std::span<const TestCase> table,
                              ReportFormatter& formatter, std::uint64_t concurrency,
                              const RunSeams& seams, RunEnding ending,
                              std::shared_ptr<const void> keep_alive) {
    RunState state;
    state.show_output = options.show_output;
    const Clock::time_point start = Clock::now();
    RunLoop loop(options, formatter, state, std::max<std::uint64_t>(concurrency, 1), seams, start,
                 ending != nullptr ? ending : &end_after_fatal_event, std::move(keep_alive));
    RUNNER_TRY(loop.run(table));
    state.exec_time = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    return formatter.on_run_finish(state);
}

IoResult<bool> run_cases_with(const RunOptions& options, std::vector<TestCase> cases,
                              ReportFormatter& formatter, std::uint64_t concurrency,
                              const RunSeams& seams, RunEnding ending) {
    auto owned = std::make_shared<const std::vector<TestCase>>(std::move(cases));
    return run_cases_over(options, *owned, formatter, concurrency, seams, ending, owned);
}

}  // namespace runner
