#include <runner/base/thread_launch.hpp>

#include <cerrno>
#include <memory>
#include <new>

#include <runner/base/capture.hpp>
#include <runner/base/case_failures.hpp>
#include <runner/base/fatal_events.hpp>
#include <runner/base/panic_exception.hpp>

namespace runner {
namespace {

struct Launch {
    void* (*start)(void*);
    void* arg;
    std::shared_ptr<CaptureBuffer> capture;
    std::uint64_t case_tag;
    CaseFailures* failures;  // a share of the case's record; null for no case
};

// The thread's share of its case's record, given up however the thread ends.
class FailuresScope {
  public:
    explicit FailuresScope(CaseFailures* failures)
        : failures_(failures), previous_(exchange_case_failures(failures)) {}
    ~FailuresScope() {
        exchange_case_failures(previous_);
        if (failures_ != nullptr)
            failures_->release();
    }
    FailuresScope(const FailuresScope&) = delete;
    FailuresScope& operator=(const FailuresScope&) = delete;

  private:
    CaseFailures* failures_;
    CaseFailures* previous_;
};

void* start_with_capture(void* raw) {
    std::unique_ptr<Launch> launch(static_cast<Launch*>(raw));
    // A fault or exit() in this thread names the case that started it.
    set_thread_case_tag(launch->case_tag);
    // A stack overflow in the thread must leave room to report it.
    const SignalStackScope signal_stack;
    // Also unwound by pthread_exit: the thread lets go of the buffer either way.
    const CaptureScope scope(std::move(launch->capture));
    const FailuresScope failures(launch->failures);
    void* (*start)(void*) = launch->start;
    void* arg = launch->arg;
    launch.reset();
    if (current_case_failures() == nullptr)
        return start(arg);
    // A check that aborts on a thread of a case fails that case, not the process: its
    // report is already written, and the thread ends as if it had returned.
    try {
        return start(arg);
    } catch (const Panic& panic) {
        current_case_failures()->record(panic.message());
        return nullptr;
    }
}

}  // namespace

int create_inheriting_thread(CreateThreadFn create, pthread_t* thread, const pthread_attr_t* attr,
                             void* (*start)(void*), void* arg) noexcept {
    CaptureBuffer* capture = current_capture();
    std::shared_ptr<CaptureBuffer> share =
        capture != nullptr ? capture->weak_from_this().lock() : nullptr;
    const std::uint64_t tag = thread_case_tag();
    if (!share && tag == 0)
        return create(thread, attr, start, arg);
    CaseFailures* failures = tag != 0 ? case_failures_for_recording() : nullptr;
    auto* launch = new (std::nothrow) Launch{start, arg, std::move(share), tag, failures};
    if (launch == nullptr)
        return EAGAIN;
    if (failures != nullptr)
        failures->retain();
    const int rc = create(thread, attr, &start_with_capture, launch);
    if (rc != 0) {
        if (failures != nullptr)
            failures->release();
        delete launch;
    }
    return rc;
}

}  // namespace runner
