// The unbounded multi-producer, single-consumer queue that carries results from
// the workers to the main thread. Sending never blocks on the receiver.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "run/test_types.hpp"

namespace runner {

class ResultQueue {
public:
    void send(CompletedTest result) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(result));
        }
        ready_.notify_one();
    }

    // Waits without a time limit.
    CompletedTest receive() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !items_.empty(); });
        return pop(lock);
    }

    // Waits until the deadline at the latest; nothing when it passed without a result.
    std::optional<CompletedTest> receive_until(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_until(lock, deadline, [this] { return !items_.empty(); }))
            return std::nullopt;
        return pop(lock);
    }

private:
    CompletedTest pop(std::unique_lock<std::mutex>&) {
        CompletedTest result = std::move(items_.front());
        items_.pop_front();
        return result;
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<CompletedTest> items_;
};

}  // namespace runner
