#include <runner/execution/start_case.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <new>
#include <string_view>

#include <runner/base/environment.hpp>
#include <runner/base/exception_types.hpp>
#include <runner/base/fatal_events.hpp>
#include <runner/base/io_error.hpp>
#include <runner/base/settings.hpp>
#include <runner/base/stream_routing.hpp>
#include <runner/base/thread_name.hpp>
#include <runner/base/threads.hpp>
#include <runner/execution/catch_abort.hpp>
#include <runner/execution/panic.hpp>
#include <runner/execution/run_on_this_thread.hpp>

namespace runner {

// One worker's case. Made and, once the worker is joined, freed (or kept in a pool)
// by the thread that starts cases: a worker that allocates or frees nothing never
// sets up a heap cache of its own. A worker that was let go frees it itself, as the
// last of its two owners.
struct WorkerJob {
    CaseRef test;
    std::uint64_t id;
    bool no_capture;
    std::optional<TimeOptions> time_options;
    std::shared_ptr<ResultQueue> results;
    void (*after_send)();
    std::shared_ptr<CaptureBuffer> capture;
    std::atomic<int> owners{2};
    std::atomic<bool> aborted_after_send{false};
    // The worker's alternate signal stack, reusable once the worker is joined; given
    // by the pool, or taken by the worker.
    void* signal_stack = nullptr;
    // The worker's own stack, when there is a pool; a worker that is let go keeps it
    // to its end, and the process keeps it after that.
    ThreadStack stack{};

    // Gives up one owner's share; the last one frees the job.
    void release() {
        if (owners.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
};

WorkerHandle& WorkerHandle::operator=(WorkerHandle&& other) noexcept {
    if (this != &other) {
        detach();
        thread_ = other.thread_;
        job_ = std::exchange(other.job_, nullptr);
        pool_ = other.pool_;
    }
    return *this;
}

WorkerPool::~WorkerPool() {
    for (const Spare& spare : spare_) {
        release_signal_stack(spare.signal_stack);
        free_thread_stack(spare.stack);
        ::operator delete(spare.memory);
    }
}

std::optional<WorkerPool::Spare> WorkerPool::take() {
    if (spare_.empty())
        return std::nullopt;
    const Spare spare = spare_.back();
    spare_.pop_back();
    return spare;
}

void WorkerHandle::detach() {
    if (job_ == nullptr)
        return;
    detach_thread(thread_);
    std::exchange(job_, nullptr)->release();
}

namespace {

constexpr std::size_t default_stack_size = std::size_t{2} << 20;

std::size_t read_stack_setting() {
    const std::optional<std::string> value = raw_environment(setting_name(setting::min_stack));
    if (!value)
        return default_stack_size;
    const std::string_view text = *value;
    std::size_t size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size())
        return default_stack_size;
    return size;
}

// A case is timed when time options are present; a run measured only for a record
// gets ones that judge no time, so that no case fails for its time.
std::optional<TimeOptions> case_time_options(const RunOptions& options) {
    if (!options.time_options && options.measure_times)
        return TimeOptions{};
    return options.time_options;
}

void* worker_main(void* raw) {
    WorkerJob& job = *static_cast<WorkerJob*>(raw);
    const TestDescriptor& desc = job.test.desc;
    {
        const ThreadNameScope name(desc.name);
        // A stack overflow in the case must leave room to report it.
        job.signal_stack = install_signal_stack(job.signal_stack);
        try {
            run_case_here(desc, job.test.body.test(), job.id, job.no_capture, job.time_options,
                          *job.results, std::move(job.capture));
        } catch (const ForcedUnwind&) {
            job.release();
            throw;
        } catch (...) {
            // Only the runner's own bookkeeping can get here (out of memory); the case's
            // result has been sent as failed on the way out.
            job.release();
            return nullptr;
        }
        // Past this point the result is on its way; an abort can only mark the worker.
        if (job.after_send != nullptr && call_catching_abort(
                                             [&]() -> std::optional<AbortPayload> {
                                                 job.after_send();
                                                 return std::nullopt;
                                             },
                                             declaration_site(desc)))
            job.aborted_after_send.store(true, std::memory_order_relaxed);
    }
    job.release();
    return nullptr;
}

}  // namespace

std::size_t worker_stack_size() {
    static const std::size_t size = usable_stack_size(read_stack_setting());
    return size;
}

std::optional<WorkerHandle> start_case(const CaseRef& test, std::uint64_t id, bool force_ignore,
                                       const RunOptions& options,
                                       const std::shared_ptr<ResultQueue>& results,
                                       const ExecutionSeams& seams,
                                       std::shared_ptr<CaptureBuffer> capture, WorkerPool* pool) {
    if (force_ignore || test.desc.ignore) {
        results->send({id, TestOutcome::ignored(), std::nullopt, {}});
        return std::nullopt;
    }
    if (const IoStatus routed = install_capture_routing(); !routed)
        panic("failed to set up output capture: " + routed.error().display());
    if (test.body.is_bench()) {
        run_bench_here(test.desc, test.body.bench(), id, options.no_capture, *results,
                       std::move(capture));
        return std::nullopt;
    }

    const std::optional<WorkerPool::Spare> spare = pool != nullptr ? pool->take() : std::nullopt;
    // A job is freed by `delete` wherever it ends, so its memory is always a whole
    // allocation of its size.
    void* memory = spare ? spare->memory : ::operator new(sizeof(WorkerJob));
    std::unique_ptr<WorkerJob> job(new (memory) WorkerJob{test, id, options.no_capture,
                                                          case_time_options(options), results,
                                                          seams.after_send, std::move(capture)});
    if (spare) {
        job->signal_stack = spare->signal_stack;
        job->stack = spare->stack;
    } else if (pool != nullptr) {
        job->stack = make_thread_stack(worker_stack_size());
    }
    ThreadHandle thread;
    const int rc =
        start_thread(thread, worker_stack_size(), &worker_main, job.get(), seams.spawn, job->stack);
    if (rc == 0)
        return WorkerHandle(thread, job.release(), pool);  // shared with the worker from here
    release_signal_stack(std::exchange(job->signal_stack, nullptr));
    free_thread_stack(std::exchange(job->stack, {}));
    if (is_thread_limit(rc)) {
        // The thread limit is reached: run the case here and now instead.
        run_case_here(test.desc, test.body.test(), id, job->no_capture, job->time_options, *results,
                      std::move(job->capture));
        return std::nullopt;
    }
    panic("failed to spawn thread to run test: " + IoError::from_os(rc).display());
}

void join_case(std::optional<WorkerHandle> worker, CompletedTest& result) {
    if (!worker || worker->job_ == nullptr)
        return;
    WorkerJob* job = std::exchange(worker->job_, nullptr);
    join_thread(worker->thread_);
    if (job->aborted_after_send.load(std::memory_order_relaxed) &&
        result.outcome.kind() == TestOutcome::Kind::ok) {
        std::string message = "panicked after reporting success";
        result.failures.add(failure_of(FailureRecord::Kind::panic, message));
        result.outcome = TestOutcome::failed_with_message(std::move(message));
    }
    // The worker gave up its share as it ended.
    if (worker->pool_ == nullptr) {
        release_signal_stack(job->signal_stack);
        free_thread_stack(job->stack);
        delete job;
        return;
    }
    const WorkerPool::Spare spare{job, job->signal_stack, job->stack};
    job->~WorkerJob();
    worker->pool_->give(spare);
}

}  // namespace runner
