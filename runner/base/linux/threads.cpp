/*
 * Linux thread support: stack sizes rounded to pages, stacks mapped with mmap under a guard page,
 * kernel thread ids and thread names. make_thread_stack uses usable_stack_size, and
 * free_thread_stack releases the whole mapping it returned.
 */
#include <runner/base/threads.hpp>

#include <limits.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace runner {

std::size_t usable_stack_size(std::size_t requested) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Raised to PTHREAD_STACK_MIN, then rounded up to whole pages: with 4096-byte pages, 20000
    // becomes 20480.
    std::size_t size = std::max<std::size_t>(requested, PTHREAD_STACK_MIN);
    // Rounding up this near SIZE_MAX would overflow, so the size is rounded down instead.
    if (size > SIZE_MAX - page)
        return size - size % page;
    return (size + page - 1) / page * page;
}

ThreadStack make_thread_stack(std::size_t size) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t usable = usable_stack_size(size);
    // The guard page on top of the usable size must not overflow.
    if (usable > SIZE_MAX - page)
        return {};
    const std::size_t total = usable + page;
    void* memory = mmap(nullptr, total, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return {};
    // Stacks grow down: an overflow faults on the lowest page instead of writing past.
    if (mprotect(memory, page, PROT_NONE) != 0) {
        (void)munmap(memory, total);
        return {};
    }
    // The size includes the guard page, so munmap releases the whole mapping.
    return {memory, total};
}

void free_thread_stack(ThreadStack stack) {
    if (stack)
        (void)munmap(stack.memory, stack.size);
}

long current_thread_id() {
    return static_cast<long>(gettid());
}

bool is_main_thread() {
    // The main thread's kernel id equals the process id.
    return gettid() == getpid();
}

void set_system_thread_name(std::string_view name) {
    // The kernel takes at most 15 name bytes plus the terminator.
    constexpr std::size_t limit = 15;
    std::size_t cut = std::min(name.size(), limit);
    if (cut < name.size()) {
        // name[cut] is the first byte dropped; while it continues a UTF-8 character, the cut moves
        // back so that no character is split.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
    }
    char text[limit + 1];
    name.copy(text, cut);
    text[cut] = '\0';
    (void)pthread_setname_np(pthread_self(), text);
}

}  // namespace runner
