#include <runner/base/platform_wait.hpp>

#include <windows.h>

#include <algorithm>

namespace runner {
namespace {

// One lock and one condition for every word: few threads ever sleep on one (a run's
// thread each), and kernel32 has these, where a wait on an address needs a further
// library. A waker takes the lock before it wakes, so no sleeper misses a change.
SRWLOCK lock = SRWLOCK_INIT;
CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;

}  // namespace

void platform_wait_while(std::atomic<std::uint32_t>& word, std::uint32_t value,
                         std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return;
    // INFINITE is the largest value: one below it is the longest finite wait.
    const auto wait =
        static_cast<DWORD>(std::min<long long>(left.count(), static_cast<long long>(INFINITE) - 1));
    AcquireSRWLockExclusive(&lock);
    // A timeout or a wake for another word returns alike: the caller looks again.
    if (word.load(std::memory_order_acquire) == value)
        static_cast<void>(SleepConditionVariableSRW(&changed, &lock, wait, 0));
    ReleaseSRWLockExclusive(&lock);
}

void platform_wake_one(std::atomic<std::uint32_t>& /*word*/) {
    AcquireSRWLockExclusive(&lock);
    ReleaseSRWLockExclusive(&lock);
    // Sleepers on other words wake too, and look again.
    WakeAllConditionVariable(&changed);
}

}  // namespace runner
