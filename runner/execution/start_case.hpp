// Starting a case on a worker thread of its own and joining it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

class WorkerPool;

// The handle of a case's worker thread, held until the case is joined. Let go of
// without a join, the worker is detached and ends on its own.
class WorkerHandle {
  public:
    WorkerHandle(ThreadHandle thread, WorkerJob* job, WorkerPool* pool)
        : thread_(thread), job_(job), pool_(pool) {}
    WorkerHandle(WorkerHandle&& other) noexcept
        : thread_(other.thread_), job_(std::exchange(other.job_, nullptr)), pool_(other.pool_) {}
    WorkerHandle& operator=(WorkerHandle&& other) noexcept;
    WorkerHandle(const WorkerHandle&) = delete;
    WorkerHandle& operator=(const WorkerHandle&) = delete;
    ~WorkerHandle() { detach(); }

    // Lets the worker go: it releases what it holds when it ends.
    void detach();

  private:
    friend void join_case(std::optional<WorkerHandle> worker, CompletedTest& result);
    ThreadHandle thread_;
    WorkerJob* job_;
    WorkerPool* pool_;  // where the job's memory goes once joined; null: freed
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

// The memory of ended workers' jobs, with their thread stacks and alternate signal
// stacks, kept for the next cases of a run: a case then costs no allocation, no
// mapping and no shared list. Used from the thread that starts and joins the cases
// only.
class WorkerPool {
  public:
    struct Spare {
        void* memory;        // room for one job
        void* signal_stack;  // null when the worker had none
        ThreadStack stack;   // empty when the worker ran on the system's own
    };

    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    std::optional<Spare> take();
    void give(Spare spare) { spare_.push_back(spare); }

  private:
    std::vector<Spare> spare_;
};

// Starts a case: an ignored result at once, a benchmark synchronously, otherwise a
// worker thread named after the case, with a 2 MiB stack or the size that
// minimum-stack setting gives. When the system's thread limit is reached the case
// runs synchronously instead; any other failure to create the thread aborts with
// "failed to spawn thread to run test: {}". No handle when the case ran without a
// worker. The case's output goes into `capture` when given. With a pool, the job's
// memory comes from it and goes back to it when the case is joined.
std::optional<WorkerHandle> start_case(const CaseRef& test, std::uint64_t id, bool force_ignore,
                                       const RunOptions& options,
                                       const std::shared_ptr<ResultQueue>& results,
                                       const ExecutionSeams& seams = {},
                                       std::shared_ptr<CaptureBuffer> capture = nullptr,
                                       WorkerPool* pool = nullptr);

// Waits for the worker; an ok outcome becomes "panicked after reporting success"
// when the worker aborted after sending its result.
void join_case(std::optional<WorkerHandle> worker, CompletedTest& result);

// Whether a worker can still change its result once sent: only when code runs on it
// after sending (the after-send seam). Otherwise its result can be delivered before
// the worker is joined.
inline bool result_final_when_sent(const ExecutionSeams& seams) {
    return seams.after_send == nullptr;
}

// The stack size of worker threads, read once per process.
std::size_t worker_stack_size();

}  // namespace runner
