#include <runner/base/platform_wait.hpp>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

namespace runner {

void platform_wait_while(std::atomic<std::uint32_t>& word, std::uint32_t value,
                         std::chrono::steady_clock::time_point deadline) {
    // The steady clock is the monotonic one, which an absolute futex wait measures by.
    const auto since_epoch = deadline.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    if (seconds.count() < 0)
        return;
    timespec until{};
    until.tv_sec = static_cast<time_t>(seconds.count() > LONG_MAX ? LONG_MAX : seconds.count());
    until.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count());
    // An interruption, a timeout or a changed word all return: the caller looks again.
    static_cast<void>(syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word),
                              FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, value, &until, nullptr,
                              FUTEX_BITSET_MATCH_ANY));
}

void platform_wake_one(std::atomic<std::uint32_t>& word) {
    static_cast<void>(syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word),
                              FUTEX_WAKE | FUTEX_PRIVATE_FLAG, 1, nullptr, nullptr, 0));
}

}  // namespace runner
