#include <dlfcn.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>

#include <runner/base/thread_launch.hpp>

namespace runner {
namespace {

// The definition this one stands in front of: the C library's, or a sanitizer
// runtime's that itself forwards to the C library.
CreateThreadFn next_create() {
    static const auto next = reinterpret_cast<CreateThreadFn>(dlsym(RTLD_NEXT, "pthread_create"));
    if (next == nullptr) {
        std::fputs("fatal runner error: no system pthread_create to forward to\n", stderr);
        std::abort();
    }
    return next;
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
    return runner::create_inheriting_thread(runner::next_create(), thread, attr, start, arg);
}
