#include <runner/base/thread_name.hpp>

#include <runner/base/threads.hpp>

namespace runner {
namespace {

// The full name, kept by whoever named the thread: a thread-local with a destructor
// would cost every new thread a registration with the C library.
thread_local std::string_view current_name;
thread_local bool named = false;

}  // namespace

ThreadNameScope::ThreadNameScope(std::string_view name)
    : previous_(current_name), was_named_(named) {
    current_name = name;
    named = true;
    // Only cosmetic: failure reports use the full name.
    set_system_thread_name(name);
}

ThreadNameScope::~ThreadNameScope() {
    current_name = previous_;
    named = was_named_;
}

std::string_view current_thread_name() {
    if (named)
        return current_name;
    if (is_main_thread())
        return "main";
    return "<unnamed>";
}

}  // namespace runner
