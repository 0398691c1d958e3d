#include <runner/base/threads.hpp>

#include <cerrno>

// Threads are POSIX threads on every platform (on Windows through the toolchain's
// own library); only the details around them differ, in the platform folders.

namespace runner {

int start_thread(pthread_t& thread, std::size_t stack_size, ThreadStart start, void* arg,
                 SpawnFn spawn, ThreadStack stack) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (!stack || pthread_attr_setstack(&attr, stack.memory, stack.size) != 0)
        (void)pthread_attr_setstacksize(&attr, stack_size);
    const int rc = (spawn != nullptr ? spawn : &pthread_create)(&thread, &attr, start, arg);
    pthread_attr_destroy(&attr);
    return rc;
}

bool is_thread_limit(int code) {
    return code == EAGAIN;
}

void join_thread(pthread_t thread) {
    // Joining a thread this process created and never joined cannot fail.
    (void)pthread_join(thread, nullptr);
}

void detach_thread(pthread_t thread) {
    (void)pthread_detach(thread);
}

}  // namespace runner
