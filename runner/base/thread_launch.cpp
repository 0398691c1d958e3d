#include <runner/base/thread_launch.hpp>

#include <cerrno>
#include <memory>
#include <new>

#include <runner/base/capture.hpp>
#include <runner/base/fatal_events.hpp>

namespace runner {
namespace {

struct Launch {
    void* (*start)(void*);
    void* arg;
    std::shared_ptr<CaptureBuffer> capture;
    std::uint64_t case_tag;
};

void* start_with_capture(void* raw) {
    std::unique_ptr<Launch> launch(static_cast<Launch*>(raw));
    // A fault or exit() in this thread names the case that started it.
    set_thread_case_tag(launch->case_tag);
    // A stack overflow in the thread must leave room to report it.
    const SignalStackScope signal_stack;
    // Also unwound by pthread_exit: the thread lets go of the buffer either way.
    const CaptureScope scope(std::move(launch->capture));
    void* (*start)(void*) = launch->start;
    void* arg = launch->arg;
    launch.reset();
    return start(arg);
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
    auto* launch = new (std::nothrow) Launch{start, arg, std::move(share), tag};
    if (launch == nullptr)
        return EAGAIN;
    const int rc = create(thread, attr, &start_with_capture, launch);
    if (rc != 0)
        delete launch;
    return rc;
}

}  // namespace runner
