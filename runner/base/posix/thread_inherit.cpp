// Threads started by a case write into its capture buffer and work for the same
// case. Every thread creation of the program passes through here, so std::thread,
// std::jthread and std::async all inherit their creator's capture.
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include <runner/base/capture.hpp>
#include <runner/base/fatal_events.hpp>

namespace runner {
namespace {

using CreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// The definition this one stands in front of: the C library's, or a sanitizer
// runtime's that itself forwards to the C library.
CreateFn next_create() {
    static const auto next = reinterpret_cast<CreateFn>(dlsym(RTLD_NEXT, "pthread_create"));
    if (next == nullptr) {
        std::fputs("fatal runner error: no system pthread_create to forward to\n", stderr);
        std::abort();
    }
    return next;
}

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
}  // namespace runner

// Referenced at link time so that this file is always part of the program, even where
// a shared library that comes first in the link already defines pthread_create.
extern "C" {
extern const int runner_thread_inherit_anchor;
const int runner_thread_inherit_anchor = 1;
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept {
    using namespace runner;
    CaptureBuffer* capture = current_capture();
    std::shared_ptr<CaptureBuffer> share =
        capture != nullptr ? capture->weak_from_this().lock() : nullptr;
    const std::uint64_t tag = thread_case_tag();
    if (!share && tag == 0)
        return next_create()(thread, attr, start, arg);
    auto* launch = new (std::nothrow) Launch{start, arg, std::move(share), tag};
    if (launch == nullptr)
        return EAGAIN;
    const int rc = next_create()(thread, attr, &start_with_capture, launch);
    if (rc != 0)
        delete launch;
    return rc;
}
