// Sleeping on a 32-bit word until another thread changes it, by the system's own
// means: no lock is taken on either side.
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
