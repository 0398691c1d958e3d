#include <runner/base/threads.hpp>

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace runner {

int start_thread(pthread_t& thread, std::size_t stack_size, ThreadStart start, void* arg,
                 SpawnFn spawn) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    (void)pthread_attr_setstacksize(&attr, stack_size);
    const int rc = (spawn != nullptr ? spawn : &pthread_create)(&thread, &attr, start, arg);
    pthread_attr_destroy(&attr);
    return rc;
}

bool is_thread_limit(int code) {
    return code == EAGAIN;
}

void join_thread(pthread_t thread) {
    // Joining a thread this process created and never joined cannot fail.
    (void)pthread_join(thread, nullptr);
}

void detach_thread(pthread_t thread) {
    (void)pthread_detach(thread);
}

std::size_t usable_stack_size(std::size_t requested) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t size = std::max<std::size_t>(requested, PTHREAD_STACK_MIN);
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
