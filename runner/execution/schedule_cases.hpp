// Starting a run's cases in their order, at most so many at once, and taking their
// results as they come: each is delivered, and its case joined, in turn.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <runner/base/capture_buffer.hpp>
#include <runner/base/io_error.hpp>
#include <runner/core/completed_test.hpp>
#include <runner/core/run_options.hpp>
#include <runner/execution/case_deadlines.hpp>
#include <runner/execution/case_order.hpp>
#include <runner/execution/case_starter.hpp>
#include <runner/execution/fault_ending.hpp>
#include <runner/execution/run_events.hpp>
#include <runner/execution/running_cases.hpp>

namespace runner {

// The parts of a run that the scheduler drives.
struct RunParts {
    RunningCases& running;
    CaseStarter& starter;
    CaseDeadlines& deadlines;
    FaultEnding& ending;
    RunEvents& events;
};

class Scheduler {
  public:
    // Cases are known by their id in `cases`; `keep_alive` keeps them alive for the
    // cases that are let go (a time limit, fail-fast).
    Scheduler(const RunOptions& options, const Selection& cases, std::uint64_t concurrency,
              RunParts parts, std::shared_ptr<const void> keep_alive)
        : options_(options),
          cases_(cases),
          concurrency_(concurrency),
          parts_(parts),
          keep_alive_(std::move(keep_alive)) {}

    // Runs the tests in their order, one at a time or at most `concurrency` at once
    // with their notices, then the benchmarks one by one; fail-fast stops at the first
    // failure. Cases whose results were delivered may not all be joined yet.
    IoStatus run(TestOrder& tests, const std::vector<std::uint64_t>& benches);

    // Joins the cases whose joins were put off.
    void join_ended() { join_ended(0); }

  private:
    IoStatus run_sequential(TestOrder& tests, bool force_ignore, bool& stopped);
    IoStatus run_parallel(TestOrder& tests, bool force_ignore, bool& stopped);
    IoStatus run_benchmarks(const std::vector<std::uint64_t>& benches);

    // `again`: a failed case's next attempt, which the reports do not see start.
    IoStatus start(std::uint64_t id, bool force_ignore, RunClock::time_point now = RunClock::now(),
                   bool again = false);
    // Takes results until the started case's final one is delivered; whether it failed.
    IoResult<bool> run_to_result();
    IoStatus next_result(CompletedTest& result);
    // Whether the result was delivered: a failed case with attempts left starts again.
    IoResult<bool> finish(CompletedTest&& result);
    IoResult<bool> start_again(CompletedTest& result);
    void join_ended(std::size_t keep);
    void abandon_running();

    std::shared_ptr<CaptureBuffer> take_capture() {
        if (spare_captures_.empty())
            return std::make_shared<CaptureBuffer>();
        std::shared_ptr<CaptureBuffer> capture = std::move(spare_captures_.back());
        spare_captures_.pop_back();
        return capture;
    }
    // A joined case's buffer serves the next case, unless a thread it started still
    // holds it.
    void keep_capture(std::shared_ptr<CaptureBuffer>&& capture) {
        if (capture.use_count() != 1)
            return;
        capture->reopen();
        spare_captures_.push_back(std::move(capture));
    }

    const RunOptions& options_;
    const Selection& cases_;
    const std::uint64_t concurrency_;
    RunParts parts_;
    std::shared_ptr<const void> keep_alive_;
    CompletedTest result_;  // the result being delivered, its memory reused
    // Cases whose results were delivered, not joined yet.
    struct Ended {
        StartedCase started;
        std::shared_ptr<CaptureBuffer> capture;
    };
    std::deque<Ended> ended_;
    // The failed attempts of the cases that run again, until their final results.
    struct Retried {
        std::uint64_t id;
        std::vector<FailedAttempt> attempts;
    };
    std::vector<Retried> retried_;
    std::vector<std::shared_ptr<CaptureBuffer>> spare_captures_;
};

}  // namespace runner
