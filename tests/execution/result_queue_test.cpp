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

}  // namespace
}  // namespace runner
