/*
 * Tests default_thread_count, which takes the count from RUNNER_TEST_THREADS when it is set and
 * otherwise from logical_processor_count. A zero setting aborts. It also checks, through the Linux
 * sched_getaffinity and sched_setaffinity calls, that logical_processor_count follows the CPU
 * affinity mask of the current process.
 */
#include <runner/base/processors.hpp>
#include <runner/cli/thread_count.hpp>

#include <gtest/gtest.h>
#include <sched.h>

#include <string>

#include "cli/fake_environment.hpp"
#include "cli/panic_message.hpp"

namespace runner {
namespace {

using testing::FakeEnvironment;
using testing::panic_message;

TEST(DefaultThreadCount, SettingGivesTheCount) {
    for (const auto& [value, count] :
         {std::pair<std::string, std::uint64_t>{"1", 1}, {"+3", 3}, {"0064", 64}}) {
        FakeEnvironment env(FakeEnvironment::Values{{"RUNNER_TEST_THREADS", value}});
        EXPECT_EQ(default_thread_count(env.lookup()), count) << value;
    }
}

TEST(DefaultThreadCount, WithoutTheSettingTheProcessorsOfThisProcessCount) {
    FakeEnvironment env;
    const std::uint64_t count = default_thread_count(env.lookup());
    EXPECT_EQ(count, logical_processor_count());
    // Without the setting the count is never below one.
    EXPECT_GE(count, 1u);
    EXPECT_EQ(env.reads(), std::vector<std::string>{"RUNNER_TEST_THREADS"});
}

TEST(LogicalProcessorCount, FollowsTheAffinityOfThisProcess) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    // This finds the lowest-numbered CPU in the current mask, which is never empty for a running
    // process.
    int first = 0;
    while (!CPU_ISSET(first, &original))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // Pins the process to that single CPU. The original mask is put back below even if the check
    // in between fails, since EXPECT does not end the test.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(logical_processor_count(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    // After restoring, the count matches the number of CPUs in the original mask.
    EXPECT_EQ(logical_processor_count(), static_cast<std::uint64_t>(CPU_COUNT(&original)));
}

TEST(DefaultThreadCount, InvalidSettingAborts) {
    FakeEnvironment env(FakeEnvironment::Values{{"RUNNER_TEST_THREADS", "0"}});
    EXPECT_EQ(panic_message([&] { (void)default_thread_count(env.lookup()); }),
              "RUNNER_TEST_THREADS is `0`, should be a positive integer.");
}

}  // namespace
}  // namespace runner
