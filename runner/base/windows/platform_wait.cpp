#include <runner/base/platform_wait.hpp>

#include <windows.h>

#include <algorithm>

namespace runner {

void platform_wait_while(std::atomic<std::uint32_t>& word, std::uint32_t value,
                         std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return;
    // INFINITE is the largest value: one below it is the longest finite wait.
    const auto wait =
        static_cast<DWORD>(std::min<long long>(left.count(), static_cast<long long>(INFINITE) - 1));
    std::uint32_t compare = value;
    // A timeout or a changed word returns alike: the caller looks again.
    static_cast<void>(WaitOnAddress(&word, &compare, sizeof compare, wait));
}

void platform_wake_one(std::atomic<std::uint32_t>& word) {
    WakeByAddressSingle(&word);
}

}  // namespace runner
