/*
 * Tests retry_count, which takes the count from RUNNER_TEST_RETRIES when it is set and otherwise
 * returns the default the caller passes in. The value must fit in 32 bits, and 0 is a valid count.
 * An invalid value aborts with a message that quotes it.
 */
#include <runner/cli/retries.hpp>

#include <gtest/gtest.h>

#include <string>

#include "cli/fake_environment.hpp"
#include "cli/panic_message.hpp"

namespace runner {
namespace {

using testing::FakeEnvironment;
using testing::panic_message;

TEST(RetryCount, TheSettingWinsOverTheProgramsDefault) {
    struct Row {
        std::string value;
        std::uint32_t count;
    };
    for (const Row& row :
         {Row{"0", 0}, Row{"2", 2}, Row{"+3", 3}, Row{"4294967295", 4294967295u}}) {
        FakeEnvironment env(FakeEnvironment::Values{{"RUNNER_TEST_RETRIES", row.value}});
        EXPECT_EQ(retry_count(env.lookup(), 5), row.count) << row.value;
    }
    FakeEnvironment unset;
    // When unset, the caller's default of 5 comes back after a single lookup.
    EXPECT_EQ(retry_count(unset.lookup(), 5), 5u);
    EXPECT_EQ(unset.reads(), std::vector<std::string>{"RUNNER_TEST_RETRIES"});
}

TEST(RetryCount, AnInvalidSettingAborts) {
    // "4294967296" is one past the 32-bit maximum, and fractions are refused.
    for (const std::string value : {"", "-1", "two", "4294967296", "1.5"}) {
        FakeEnvironment env(FakeEnvironment::Values{{"RUNNER_TEST_RETRIES", value}});
        EXPECT_EQ(panic_message([&] { (void)retry_count(env.lookup(), 0); }),
                  "RUNNER_TEST_RETRIES is `" + value + "`, should be a whole number of retries.")
            << value;
    }
}

}  // namespace
}  // namespace runner
