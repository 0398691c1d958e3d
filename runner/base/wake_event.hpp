// A wake-up signal for one waiting thread from any number of others: a thread that
// signals costs a system call only when the waiter sleeps, and a waiter woken once
// costs no second call to hand a lock back.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include <runner/base/platform_wait.hpp>

namespace runner {

class WakeEvent {
  public:
    // Signals the waiter; a signal given while nobody waits is kept for the next wait.
    void wake() {
        if (state_.exchange(signalled, std::memory_order_acq_rel) == sleeping)
            platform_wake_one(state_);
    }

    // Waits for a signal until the deadline; true when one came (and is used up).
    // May return false early: the caller looks again at what it waits for.
    bool wait_until(std::chrono::steady_clock::time_point deadline) {
        if (state_.exchange(idle, std::memory_order_acq_rel) == signalled)
            return true;
        std::uint32_t expected = idle;
        if (!state_.compare_exchange_strong(expected, sleeping, std::memory_order_acq_rel)) {
            state_.store(idle, std::memory_order_relaxed);
            return true;  // signalled in between
        }
        platform_wait_while(state_, sleeping, deadline);
        return state_.exchange(idle, std::memory_order_acq_rel) == signalled;
    }

  private:
    static constexpr std::uint32_t idle = 0;
    static constexpr std::uint32_t signalled = 1;
    static constexpr std::uint32_t sleeping = 2;
    std::atomic<std::uint32_t> state_{idle};
};

}  // namespace runner
