#include <runner/base/threads.hpp>

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

// Threads are POSIX threads on every platform (on Windows through the toolchain's
// own library); only the details around them differ, in the platform folders.

namespace runner {

struct ThreadHandleAccess {
    static_assert(std::is_trivially_copyable_v<pthread_t> &&
                  sizeof(pthread_t) <= sizeof(std::uintptr_t));

    static pthread_t get(const ThreadHandle& handle) {
        pthread_t thread{};
        std::memcpy(&thread, &handle.value_, sizeof thread);
        return thread;
    }
    static void set(ThreadHandle& handle, pthread_t thread) {
        std::memcpy(&handle.value_, &thread, sizeof thread);
    }
};

int start_thread(ThreadHandle& thread, std::size_t stack_size, ThreadStart start, void* arg,
                 SpawnFn spawn, ThreadStack stack) {
    if (spawn != nullptr)
        return spawn(thread, start, arg);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (!stack || pthread_attr_setstack(&attr, stack.memory, stack.size) != 0)
        (void)pthread_attr_setstacksize(&attr, stack_size);
    pthread_t created{};
    const int rc = pthread_create(&created, &attr, start, arg);
    pthread_attr_destroy(&attr);
    if (rc == 0)
        ThreadHandleAccess::set(thread, created);
    return rc;
}

bool is_thread_limit(int code) {
    return code == EAGAIN;
}

void join_thread(ThreadHandle thread) {
    // Joining a thread this process created and never joined cannot fail.
    (void)pthread_join(ThreadHandleAccess::get(thread), nullptr);
}

void detach_thread(ThreadHandle thread) {
    (void)pthread_detach(ThreadHandleAccess::get(thread));
}

}  // namespace runner
