// Each case in a process of its own: a crash, exit() or a hang then costs that case
// alone, and a case past the time limit is killed with whatever it started.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <runner/core/run_options.hpp>
#include <runner/execution/case_starter.hpp>

namespace runner {

struct SupervisedChild;

// Ignored cases and benchmarks run as with threads; every other case in a child
// process of this program, which a supervisor thread of its own follows: it adds
// what the child prints to the case's output as it comes, reads the child's result
// and sends it, or a failure that says how the child ended without one.
class ProcessCaseStarter final : public CaseStarter {
  public:
    ProcessCaseStarter(const RunOptions& options, const ExecutionSeams& seams)
        : options_(options), seams_(seams), results_(std::make_shared<ResultQueue>()) {}
    ProcessCaseStarter(const ProcessCaseStarter&) = delete;
    ProcessCaseStarter& operator=(const ProcessCaseStarter&) = delete;
    // Kills the children still running and waits for their supervisors.
    ~ProcessCaseStarter() override;

    StartedCase start(const CaseRef& test, std::uint64_t id, std::uint64_t attempt,
                      bool force_ignore, std::shared_ptr<CaptureBuffer> capture) override;
    bool try_receive(CompletedTest& into) override { return results_->try_receive(into); }
    bool receive_until(Clock::time_point deadline, CompletedTest& into) override {
        return results_->receive_until(deadline, into);
    }
    // A child's result is sent once it has ended; its supervisor ends right after.
    bool joins_later(const StartedCase& started) const override { return started.key != 0; }
    void join(StartedCase&& started, CompletedTest& result) override;
    // Kills the child with what it started; its supervisor ends on its own.
    void let_go(StartedCase&& started) override;
    // Kills every child still running.
    void end_all() override;

  private:
    struct Supervision {
        std::shared_ptr<SupervisedChild> child;
        ThreadHandle thread;
    };

    const RunOptions& options_;
    const ExecutionSeams& seams_;
    std::shared_ptr<ResultQueue> results_;
    std::unordered_map<std::uint64_t, Supervision> supervised_;
    std::uint64_t next_key_ = 1;
};

}  // namespace runner
