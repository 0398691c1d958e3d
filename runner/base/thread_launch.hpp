// Threads that a case starts inherit its capture buffer and its case tag.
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
