// Starting a case on a worker thread of its own and joining it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <runner/base/capture_buffer.hpp>
#include <runner/base/threads.hpp>
#include <runner/core/completed_test.hpp>
#include <runner/core/run_options.hpp>
#include <runner/core/test_types.hpp>
#include <runner/execution/result_queue.hpp>

namespace runner {

struct ExecutionSeams {
    SpawnFn spawn = nullptr;  // nullptr: the system's thread creation
    // Test-only: runs on the worker after it sent its result. Whatever it throws
    // counts as an abort after reporting.
    void (*after_send)() = nullptr;
};

struct WorkerState;

// The handle of a case's worker thread, held until the case is joined.
class WorkerHandle {
  public:
    WorkerHandle(pthread_t thread, std::shared_ptr<WorkerState> state)
        : thread_(thread), state_(std::move(state)) {}
    pthread_t thread() const { return thread_; }
    const std::shared_ptr<WorkerState>& state() const { return state_; }

  private:
    pthread_t thread_;
    std::shared_ptr<WorkerState> state_;
};

// Starts a case: an ignored result at once, a benchmark synchronously, otherwise a
// worker thread named after the case, with a 2 MiB stack or the size that
// minimum-stack setting gives. When the system's thread limit is reached the case
// runs synchronously instead; any other failure to create the thread aborts with
// "failed to spawn thread to run test: {}". No handle when the case ran without a
// worker. The case's output goes into `capture` when given.
std::optional<WorkerHandle> start_case(TestCase test, std::uint64_t id, bool force_ignore,
                                       const RunOptions& options,
                                       const std::shared_ptr<ResultQueue>& results,
                                       const ExecutionSeams& seams = {},
                                       std::shared_ptr<CaptureBuffer> capture = nullptr);

// Waits for the worker; an ok outcome becomes "panicked after reporting success"
// when the worker aborted after sending its result.
void join_case(std::optional<WorkerHandle> worker, CompletedTest& result);

// The stack size of worker threads, read once per process.
std::size_t worker_stack_size();

}  // namespace runner
