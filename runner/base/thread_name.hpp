// The name that failure reports give the current thread.
#pragma once

#include <string_view>

namespace runner {

// Names the calling thread until the scope ends; the operating system's copy may be
// cut to its limit. The text must outlive the scope.
class ThreadNameScope {
  public:
    explicit ThreadNameScope(std::string_view name);
    ~ThreadNameScope();
    ThreadNameScope(const ThreadNameScope&) = delete;
    ThreadNameScope& operator=(const ThreadNameScope&) = delete;

  private:
    std::string_view previous_;
    bool was_named_;
};

// The name given to this thread, else "main" on the main thread, else "<unnamed>".
std::string_view current_thread_name();

}  // namespace runner
