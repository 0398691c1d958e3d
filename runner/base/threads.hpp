// The threads of the runner: starting one with a given stack, joining or letting go
// of it, and the identity of the calling thread.
//
// Per platform (linux/threads.cpp, windows/threads.cpp): make_thread_stack(),
// free_thread_stack(), usable_stack_size(), current_thread_id(), is_main_thread()
// and set_system_thread_name(). threads.cpp: the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace runner {

using ThreadStart = void* (*)(void*);

// A thread this process started, as the layers above this one hold it: the system's
// own type stays in threads.cpp.
class ThreadHandle {
  public:
    ThreadHandle() = default;

  private:
    friend struct ThreadHandleAccess;
    std::uintptr_t value_ = 0;
};

// Creates a thread running start(arg) in place of the system, with its contract: 0 or
// the system's error code. Replaceable so tests can make thread creation report a
// limit.
using SpawnFn = int (*)(ThreadHandle& thread, ThreadStart start, void* arg);

// A stack that the caller gives a thread and may give the next one once the thread
// is joined: a thread per case then costs no mapping of a stack and no advice to
// release its pages as it ends.
struct ThreadStack {
    void* memory = nullptr;  // the whole mapping, guard page included
    std::size_t size = 0;
    explicit operator bool() const { return memory != nullptr; }
};

// A fresh stack of at least `size` usable bytes above a guard page; an empty one when
// none can be had or the platform's threads take none (the system's own is used then).
ThreadStack make_thread_stack(std::size_t size);
void free_thread_stack(ThreadStack stack);

// Starts start(arg) on a new thread with a stack of stack_size bytes (a size the
// system refuses leaves its default, as the thread can still run), or on `stack`
// when one is given. Returns 0 or the system's error code; spawn, when given,
// creates the thread instead of the system.
int start_thread(ThreadHandle& thread, std::size_t stack_size, ThreadStart start, void* arg,
                 SpawnFn spawn = nullptr, ThreadStack stack = {});

// Whether start_thread's error code means the system's thread limit is reached.
bool is_thread_limit(int code);

// Waits for a thread this process started and never joined or detached.
void join_thread(ThreadHandle thread);

// Lets a thread go: it releases what it holds when it ends.
void detach_thread(ThreadHandle thread);

// A stack size the system accepts: at least its minimum, in whole pages.
std::size_t usable_stack_size(std::size_t requested);

// The operating system's identifier of the calling thread.
long current_thread_id();

bool is_main_thread();

// Gives the calling thread a name in the system's own records (debuggers, process
// listings), cut to the system's limit without splitting a UTF-8 sequence.
void set_system_thread_name(std::string_view name);

}  // namespace runner
