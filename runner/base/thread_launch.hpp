// Threads that a case starts inherit its capture buffer and its case tag.
//
// Per platform (linux/thread_inherit.cpp, windows/thread_inherit.cpp): the system's
// thread creation, taken over so that every thread goes through
// create_inheriting_thread(). thread_launch.cpp: create_inheriting_thread().
#pragma once

#include <pthread.h>

namespace runner {

using CreateThreadFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// Creates the thread through `create` (the system's thread creation). A thread
// started by one that captures or works for a case starts with the same buffer and
// tag, and its own alternate signal stack.
int create_inheriting_thread(CreateThreadFn create, pthread_t* thread, const pthread_attr_t* attr,
                             void* (*start)(void*), void* arg) noexcept;

}  // namespace runner
