// The unbounded multi-producer, single-consumer queue that carries results from
// the workers to the main thread. Sending never blocks on the receiver, and wakes it
// only when it sleeps: the lock guards the list alone, nobody sleeps holding it.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <runner/base/wake_event.hpp>
#include <runner/core/completed_test.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

class ResultQueue {
  public:
    void send(CompletedTest&& result) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(result));
        }
        ready_.wake();
    }

    // A result that is already waiting, without waiting.
    std::optional<CompletedTest> try_receive() {
        std::optional<CompletedTest> result;
        if (CompletedTest into; try_receive(into))
            result = std::move(into);
        return result;
    }
    // The same, moved into `into`; false when none is waiting.
    bool try_receive(CompletedTest& into) {
        std::lock_guard lock(mutex_);
        if (head_ == items_.size())
            return false;
        pop(into);
        return true;
    }

    // Waits without a time limit.
    CompletedTest receive() {
        CompletedTest result;
        while (!receive_until(std::chrono::steady_clock::time_point::max(), result)) {
        }
        return result;
    }

    // Waits until the deadline at the latest; nothing when it passed without a result.
    std::optional<CompletedTest> receive_until(std::chrono::steady_clock::time_point deadline) {
        std::optional<CompletedTest> result;
        if (CompletedTest into; receive_until(deadline, into))
            result = std::move(into);
        return result;
    }
    // The same, moved into `into`; false when the deadline passed without a result.
    bool receive_until(std::chrono::steady_clock::time_point deadline, CompletedTest& into) {
        while (true) {
            if (try_receive(into))
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            static_cast<void>(ready_.wait_until(deadline));
        }
    }

  private:
    // A vector read from the front: once grown it no longer allocates, where a deque
    // would allocate a node for nearly every result, on the worker's thread. What has
    // been read is dropped when all is read, or when it is most of the vector, so
    // that a queue that never drains stays as large as what waits in it.
    void pop(CompletedTest& result) {
        result = std::move(items_[head_]);
        if (++head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        } else if (head_ >= compact_after && head_ * 2 >= items_.size()) {
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
    }

    static constexpr std::size_t compact_after = 64;

    std::mutex mutex_;
    WakeEvent ready_;
    std::vector<CompletedTest> items_;
    std::size_t head_ = 0;  // the first unread result
};

}  // namespace runner
