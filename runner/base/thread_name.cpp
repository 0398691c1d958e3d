#include <runner/base/thread_name.hpp>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>

namespace runner {
namespace {

// The full name, kept by whoever named the thread: a thread-local with a destructor
// would cost every new thread a registration with the C library.
thread_local std::string_view current_name;
thread_local bool named = false;

constexpr std::size_t os_name_limit = 15;

// Gives the operating system the longest prefix within its limit that does not split
// a UTF-8 sequence. Only cosmetic for debuggers and process listings; failure reports
// use the full name.
void set_os_name(std::string_view name) {
    std::size_t cut = std::min(name.size(), os_name_limit);
    if (cut < name.size()) {
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
    }
    char text[os_name_limit + 1];
    name.copy(text, cut);
    text[cut] = '\0';
    (void)pthread_setname_np(pthread_self(), text);
}

}  // namespace

ThreadNameScope::ThreadNameScope(std::string_view name)
    : previous_(current_name), was_named_(named) {
    current_name = name;
    named = true;
    set_os_name(name);
}

ThreadNameScope::~ThreadNameScope() {
    current_name = previous_;
    named = was_named_;
}

std::string_view current_thread_name() {
    if (named)
        return current_name;
    if (gettid() == getpid())
        return "main";
    return "<unnamed>";
}

}  // namespace runner
