#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <runner/core/completed_test.hpp>
#include <runner/execution/result_queue.hpp>

namespace runner {
namespace {

CompletedTest numbered(std::uint64_t id) {
    CompletedTest result;
    result.id = id;
    result.output = "output of " + std::to_string(id);
    return result;
}

// Every pattern of sends and receives gives the results in the order sent, whole,
// including a queue that never drains, which drops what it has read as it goes.
TEST(ResultQueue, ReceivesInSendOrderWhateverTheBacklog) {
    struct Pattern {
        const char* name;
        std::uint64_t backlog;  // results kept waiting while others are read
    };
    for (const Pattern pattern : {Pattern{"drained each time", 0}, Pattern{"one waiting", 1},
                                  Pattern{"many waiting", 200}}) {
        SCOPED_TRACE(pattern.name);
        ResultQueue queue;
        std::uint64_t sent = 0;
        for (; sent < pattern.backlog; ++sent)
            queue.send(numbered(sent));
        std::vector<std::uint64_t> order;
        for (int round = 0; round < 1000; ++round) {
            queue.send(numbered(sent++));
            const CompletedTest result = queue.receive();
            EXPECT_EQ(result.output, "output of " + std::to_string(result.id));
            order.push_back(result.id);
        }
        while (order.size() < sent)
            order.push_back(queue.receive().id);
        for (std::uint64_t i = 0; i < order.size(); ++i)
            ASSERT_EQ(order[i], i);
        EXPECT_FALSE(queue.receive_until(std::chrono::steady_clock::now()));
    }
}

TEST(ResultQueue, ReceiveWaitsForASenderOnAnotherThread) {
    ResultQueue queue;
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.send(numbered(7));
    });
    EXPECT_EQ(queue.receive().id, 7U);
    sender.join();
}

// Many senders, each result sent while the receiver may be going to sleep: none is
// lost, and a timed wait with nothing sent ends at its deadline.
TEST(ResultQueue, NoWakeUpIsLostBetweenManySendersAndATimedReceiver) {
    constexpr std::uint64_t senders = 4;
    constexpr std::uint64_t each = 2000;
    ResultQueue queue;
    std::vector<std::thread> threads;
    for (std::uint64_t t = 0; t < senders; ++t)
        threads.emplace_back([&queue, t] {
            for (std::uint64_t i = 0; i < each; ++i) {
                queue.send(numbered(t * each + i));
                if (i % 64 == 0)
                    std::this_thread::yield();
            }
        });
    std::vector<bool> seen(senders * each, false);
    CompletedTest result;
    for (std::uint64_t received = 0; received < senders * each; ++received) {
        // Short deadlines, so that the receiver often sleeps and wakes on its own.
        while (!queue.receive_until(
            std::chrono::steady_clock::now() + std::chrono::microseconds(200), result)) {
        }
        ASSERT_FALSE(seen[result.id]) << result.id;
        seen[result.id] = true;
    }
    for (std::thread& thread : threads)
        thread.join();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.receive_until(before + std::chrono::milliseconds(30), result));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace runner
