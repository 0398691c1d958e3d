// Sleeping on a 32-bit word until another thread changes it, by the system's own
// means: a futex on Linux, where no lock is taken; on Windows a slim lock that the
// sleeper holds only up to its sleep and the waker only for a moment.
//
// Per platform (linux/platform_wait.cpp, windows/platform_wait.cpp): all of it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace runner {

// Sleeps while `word` holds `value`, until the deadline at the latest; may return
// early for no reason.
void platform_wait_while(std::atomic<std::uint32_t>& word, std::uint32_t value,
                         std::chrono::steady_clock::time_point deadline);

// Wakes one thread sleeping on `word`.
void platform_wake_one(std::atomic<std::uint32_t>& word);

}  // namespace runner
