#include <runner/execution/schedule_cases.hpp>

#include <algorithm>
#include <optional>
#include <utility>

namespace runner {

IoStatus Scheduler::run(TestOrder& tests, const std::vector<std::uint64_t>& benches) {
    const bool force_ignore = !options_.run_tests;
    bool stopped = false;
    parts_.ending.pending().track(tests, benches);
    if (concurrency_ == 1)
        RUNNER_TRY(run_sequential(tests, force_ignore, stopped));
    else
        RUNNER_TRY(run_parallel(tests, force_ignore, stopped));
    if (stopped)
        parts_.ending.pending().stop();
    else if (options_.run_benchmarks)
        RUNNER_TRY(run_benchmarks(benches));
    return {};
}

IoStatus Scheduler::run_sequential(TestOrder& tests, bool force_ignore, bool& stopped) {
    while (!tests.empty()) {
        const std::uint64_t id = tests.take();
        RUNNER_TRY(start(id, force_ignore));
        const IoResult<bool> failed = run_to_result();
        if (!failed)
            return failed.error();
        if (options_.fail_fast && failed.value()) {
            stopped = true;
            break;
        }
    }
    return {};
}

IoStatus Scheduler::run_parallel(TestOrder& tests, bool force_ignore, bool& stopped) {
    std::uint64_t in_flight = 0;
    while (in_flight > 0 || !tests.empty()) {
        while (in_flight < concurrency_ && !tests.empty()) {
            const std::uint64_t id = tests.take();
            const RunClock::time_point now = RunClock::now();
            RUNNER_TRY(start(id, force_ignore, now));
            parts_.deadlines.give_notice(id, now);
            ++in_flight;
        }

        RUNNER_TRY(next_result(result_));
        const bool stop = options_.fail_fast && result_.outcome.is_failure();
        const IoResult<bool> delivered = finish(std::move(result_));
        if (!delivered)
            return delivered.error();
        if (!delivered.value())
            continue;  // started again, in the same place
        --in_flight;
        if (stop) {
            // Cases still in flight are abandoned: their results are never read, and
            // they release what they hold when they end.
            abandon_running();
            stopped = true;
            break;
        }
    }
    return {};
}

IoStatus Scheduler::run_benchmarks(const std::vector<std::uint64_t>& benches) {
    for (const std::uint64_t id : benches) {
        parts_.ending.pending().bench_started();
        RUNNER_TRY(start(id, false));
        RUNNER_TRY(run_to_result());
    }
    return {};
}

// Sends the case-start event and starts the case; it counts as running until its
// result is delivered.
IoStatus Scheduler::start(std::uint64_t id, bool force_ignore, RunClock::time_point now,
                          std::uint64_t attempt) {
    const TestCase& test = cases_[id];
    if (attempt == 0)
        RUNNER_TRY(parts_.events.case_started(id));
    std::shared_ptr<CaptureBuffer> capture = take_capture();
    // Entered first: a case that runs on this thread may end the run while it runs.
    const std::size_t place = parts_.running.enter(id, capture, now, attempt);
    RunningCase& running = parts_.running.at(place);
    running.started =
        parts_.starter.start(CaseRef(test.desc, test.body, keep_alive_), running.sent_id, attempt,
                             force_ignore, std::move(capture));
    return {};
}

IoResult<bool> Scheduler::run_to_result() {
    while (true) {
        RUNNER_TRY(next_result(result_));
        const bool failed = result_.outcome.is_failure();
        const IoResult<bool> delivered = finish(std::move(result_));
        if (!delivered)
            return delivered.error();
        if (delivered.value())
            return failed;
    }
}

// The next result of a running case: one that arrived, or one that the time limit
// gave. Results of abandoned cases are dropped; an event that ends the run ends it.
IoStatus Scheduler::next_result(CompletedTest& result) {
    while (true) {
        parts_.ending.end_if_held();
        // A result that is already there needs no clock and no wait.
        if (parts_.starter.try_receive(result)) {
            if (parts_.running.claim(result) != nullptr)
                return {};
            continue;
        }
        const RunClock::time_point look_again = RunClock::now() + FaultEnding::look_every;
        const std::optional<RunClock::time_point> deadline = parts_.deadlines.next(parts_.running);
        if (parts_.starter.receive_until(deadline ? std::min(*deadline, look_again) : look_again,
                                         result)) {
            if (parts_.running.claim(result) != nullptr)
                return {};
            continue;
        }
        const RunClock::time_point now = RunClock::now();
        if (std::optional<CompletedTest> timed_out =
                parts_.deadlines.take_timed_out(parts_.running, parts_.starter, now)) {
            result = std::move(*timed_out);
            return {};
        }
        RUNNER_TRY(parts_.deadlines.send_due(parts_.running, now, parts_.events));
    }
}

// Joins the case, now or a few cases later, and delivers its result or starts it
// again.
IoResult<bool> Scheduler::finish(CompletedTest&& result) {
    if (RunningCase* running = parts_.running.find(result.id)) {
        RunningCase taken = parts_.running.take(*running);
        if (parts_.starter.joins_later(taken.started)) {
            // The case is still on its way out: joined a few cases later, when it has
            // long ended, so that this thread does not wait for it now.
            ended_.push_back({std::move(taken.started), std::move(taken.capture)});
            join_ended(concurrency_);
        } else {
            parts_.starter.join(std::move(taken.started), result);
            keep_capture(std::move(taken.capture));
        }
    }
    const IoResult<bool> again = start_again(result);
    // After a new start, so that a case that runs again keeps its long-running notice.
    parts_.deadlines.drop_settled(parts_.running);
    if (!again)
        return again.error();
    if (again.value())
        return false;
    RUNNER_TRY(parts_.events.deliver(std::move(result)));
    return true;
}

// Starts a failed case again while it has attempts left, keeping the failed attempt
// for its final result, which gets them all.
IoResult<bool> Scheduler::start_again(CompletedTest& result) {
    // A benchmark runs once: a second run's figures would not be those of the first.
    if (options_.retries == 0 || cases_[result.id].body.is_bench())
        return false;
    auto kept = std::find_if(retried_.begin(), retried_.end(),
                             [&](const Retried& retried) { return retried.id == result.id; });
    const std::size_t failures = kept == retried_.end() ? 0 : kept->attempts.size();
    if (result.outcome.is_failure() && failures < options_.retries) {
        if (kept == retried_.end())
            kept = retried_.insert(retried_.end(), Retried{result.id, {}});
        kept->attempts.push_back({std::move(result.outcome), result.exec_time,
                                  std::move(result.output), std::move(result.failures)});
        // A failed case never was a forced ignore.
        RUNNER_TRY(start(result.id, false, RunClock::now(), kept->attempts.size()));
        return true;
    }
    if (kept != retried_.end()) {
        result.earlier_attempts = std::move(kept->attempts);
        retried_.erase(kept);
    }
    return false;
}

// Joins the ended cases, oldest first, until `keep` are left.
void Scheduler::join_ended(std::size_t keep) {
    while (ended_.size() > keep) {
        Ended& oldest = ended_.front();
        CompletedTest unchanged;  // its result was final when sent
        parts_.starter.join(std::move(oldest.started), unchanged);
        keep_capture(std::move(oldest.capture));
        ended_.pop_front();
    }
}

void Scheduler::abandon_running() {
    for (RunningCase& abandoned : parts_.running)
        parts_.starter.let_go(std::move(abandoned.started));
    parts_.running.clear();
}

}  // namespace runner
