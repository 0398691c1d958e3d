// Where a run's cases run: the one seam through which the run starts a case and
// later receives its result.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <runner/base/capture_buffer.hpp>
#include <runner/core/completed_test.hpp>
#include <runner/core/run_options.hpp>
#include <runner/execution/result_queue.hpp>
#include <runner/execution/start_case.hpp>

namespace runner {

// What the run holds of a started case until the case is joined or let go. Only the
// starter that made it looks inside.
struct StartedCase {
    std::optional<WorkerHandle> worker;  // the thread's, when the case runs on one
    std::uint64_t key = 0;               // what another starter knows the case by
};

// Starts a run's cases and yields their results as they come. The run knows where
// its cases run only through this, so that a starter that runs each case in a
// process of its own can take the threads' place. Used from the run's thread only.
class CaseStarter {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~CaseStarter() = default;

    // Starts the case; its result comes later from a receive. What it prints goes
    // into `capture`. `attempt` counts the case's earlier runs in this iteration.
    virtual StartedCase start(const CaseRef& test, std::uint64_t id, std::uint64_t attempt,
                              bool force_ignore, std::shared_ptr<CaptureBuffer> capture) = 0;
    // A result that is already there, without waiting; false when none is.
    virtual bool try_receive(CompletedTest& into) = 0;
    // Waits for a result until the deadline at the latest; false when none came.
    virtual bool receive_until(Clock::time_point deadline, CompletedTest& into) = 0;
    // Whether the case may be joined a few cases after its result was received: its
    // result is final when sent, and something is left to join.
    virtual bool joins_later(const StartedCase& started) const = 0;
    // Waits for the case to end; what it did after sending may change its result.
    virtual void join(StartedCase&& started, CompletedTest& result) = 0;
    // Lets the case go without waiting: it goes on, and what it sends is not read.
    virtual void let_go(StartedCase&& started) = 0;
    // Ends what still runs of the cases, as a run that an event cuts short ends; a
    // case on a thread of this process cannot be ended and goes on.
    virtual void end_all() {}
};

// Each case on a worker thread of its own (start_case), the results through one
// queue, the workers' memory kept for the next cases.
class ThreadCaseStarter final : public CaseStarter {
  public:
    ThreadCaseStarter(const RunOptions& options, const ExecutionSeams& seams)
        : options_(options), seams_(seams), results_(std::make_shared<ResultQueue>()) {}

    StartedCase start(const CaseRef& test, std::uint64_t id, std::uint64_t attempt,
                      bool force_ignore, std::shared_ptr<CaptureBuffer> capture) override;
    bool try_receive(CompletedTest& into) override { return results_->try_receive(into); }
    bool receive_until(Clock::time_point deadline, CompletedTest& into) override {
        return results_->receive_until(deadline, into);
    }
    bool joins_later(const StartedCase& started) const override {
        return started.worker.has_value() && result_final_when_sent(seams_);
    }
    void join(StartedCase&& started, CompletedTest& result) override;
    void let_go(StartedCase&& started) override;

  private:
    const RunOptions& options_;
    const ExecutionSeams& seams_;
    // Shared with the workers, so that those let go can still send.
    std::shared_ptr<ResultQueue> results_;
    WorkerPool pool_;
};

}  // namespace runner
