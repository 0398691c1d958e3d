// The name that failure reports give the current thread.
#pragma once

#include <string_view>

namespace runner {

// Names the calling thread; the operating system's copy may be cut to its limit.
void set_current_thread_name(std::string_view name);

// The name given to this thread, else "main" on the main thread, else "<unnamed>".
std::string_view current_thread_name();

}  // namespace runner
