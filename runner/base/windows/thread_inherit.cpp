#include <pthread.h>

#include <runner/base/thread_launch.hpp>

// The link wraps pthread_create (--wrap): every call in the program, the C++
// runtime's std::thread included, comes here, and __real_pthread_create is the
// system's.
extern "C" {
int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                          void* arg);

// Referenced at link time so that this file is part of every program.
extern const int runner_thread_inherit_anchor;
const int runner_thread_inherit_anchor = 1;

int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                          void* arg) {
    return runner::create_inheriting_thread(&__real_pthread_create, thread, attr, start, arg);
}
}
