/*
 * Gives the POSIX side of the thread helpers: stack sizes rounded to whole pages, the kernel's id
 * of the calling thread, a main-thread test, and thread names for the system.
 */
#include <runner/base/threads.hpp>

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace runner {

std::size_t usable_stack_size(std::size_t requested) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t size = std::max<std::size_t>(requested, PTHREAD_STACK_MIN);
    // Rounding up would wrap past SIZE_MAX, so the size is rounded down instead.
    if (size > SIZE_MAX - page)
        return size - size % page;
    return (size + page - 1) / page * page;
}

long current_thread_id() {
    return static_cast<long>(gettid());
}

bool is_main_thread() {
    return gettid() == getpid();
}

void set_system_thread_name(std::string_view name) {
    constexpr std::size_t limit = 15;
    std::size_t cut = std::min(name.size(), limit);
    // name[cut] is the first byte dropped; if it continues a UTF-8 sequence, back off so the whole
    // character is dropped.
    if (cut < name.size()) {
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
    }
    char text[limit + 1];
    name.copy(text, cut);
    text[cut] = '\0';
    (void)pthread_setname_np(pthread_self(), text);
}

}  // namespace runner
