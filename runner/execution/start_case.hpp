// Starting a case on a worker thread of its own and joining it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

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

struct WorkerJob;

// The handle of a case's worker thread, held until the case is joined. Let go of
// without a join, the worker is detached and ends on its own.
class WorkerHandle {
  public:
    WorkerHandle(pthread_t thread, WorkerJob* job) : thread_(thread), job_(job) {}
    WorkerHandle(WorkerHandle&& other) noexcept
        : thread_(other.thread_), job_(std::exchange(other.job_, nullptr)) {}
    WorkerHandle& operator=(WorkerHandle&& other) noexcept;
    WorkerHandle(const WorkerHandle&) = delete;
    WorkerHandle& operator=(const WorkerHandle&) = delete;
    ~WorkerHandle() { detach(); }

    // Lets the worker go: it releases what it holds when it ends.
    void detach();

  private:
    friend void join_case(std::optional<WorkerHandle> worker, CompletedTest& result);
    pthread_t thread_;
    WorkerJob* job_;
};

// What a worker needs of its case beyond the call that starts it: the descriptor
// and body stay where they are (a case is never copied to run), so whoever starts a
// case keeps them alive until it is joined, and, through `keep_alive`, until a
// worker that was let go ends.
struct CaseRef {
    CaseRef(const TestDescriptor& described, const TestBody& called,
            std::shared_ptr<const void> kept = nullptr)
        : desc(described), body(called), keep_alive(std::move(kept)) {}
    CaseRef(const TestCase& test)  // NOLINT: implicit, a case is its own reference
        : CaseRef(test.desc, test.body) {}
    CaseRef(TestCase&&) = delete;  // a temporary would end before its worker

    const TestDescriptor& desc;
    const TestBody& body;
    std::shared_ptr<const void> keep_alive;
};

// Starts a case: an ignored result at once, a benchmark synchronously, otherwise a
// worker thread named after the case, with a 2 MiB stack or the size that
// minimum-stack setting gives. When the system's thread limit is reached the case
// runs synchronously instead; any other failure to create the thread aborts with
// "failed to spawn thread to run test: {}". No handle when the case ran without a
// worker. The case's output goes into `capture` when given.
std::optional<WorkerHandle> start_case(const CaseRef& test, std::uint64_t id, bool force_ignore,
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
