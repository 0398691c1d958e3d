/*
 * Tests repeat_setting, which reads RUNNER_TEST_REPEAT through the environment lookup. When the
 * variable is unset it returns no value. A positive integer gives that many repeats, and the exact
 * word until-fail gives times 0 with until_fail() true. Any other value aborts with a message that
 * quotes it.
 */
#include <runner/cli/repeat.hpp>

#include <gtest/gtest.h>

#include <string>

#include "cli/fake_environment.hpp"
#include "cli/panic_message.hpp"

namespace runner {
namespace {

using testing::FakeEnvironment;
using testing::panic_message;

TEST(RepeatSetting, ANumberOrUntilFail) {
    // until-fail is stored as times 0, which is why a literal "0" has to be rejected below. A plus
    // sign and leading zeros are accepted.
    for (const auto& [value, times] : {std::pair<std::string, std::uint64_t>{"1", 1},
                                       {"+3", 3},
                                       {"0010", 10},
                                       {"18446744073709551615", 18446744073709551615u},
                                       {"until-fail", 0}}) {
        FakeEnvironment env(FakeEnvironment::Values{{"RUNNER_TEST_REPEAT", value}});
        const std::optional<Repeat> repeat = repeat_setting(env.lookup());
        ASSERT_TRUE(repeat.has_value()) << value;
        EXPECT_EQ(repeat->times, times) << value;
        EXPECT_EQ(repeat->until_fail(), value == "until-fail") << value;
    }
}

TEST(RepeatSetting, UnsetIsOneRun) {
    FakeEnvironment env;
    EXPECT_FALSE(repeat_setting(env.lookup()).has_value());
    // Exactly one lookup, of that one name.
    EXPECT_EQ(env.reads(), std::vector<std::string>{"RUNNER_TEST_REPEAT"});
}

// The word must match in both case and separator, an empty value is rejected, and one past 2^64−1
// overflows.
TEST(RepeatSetting, AnythingElseAborts) {
    for (const std::string value :
         {"0", "-1", "", " 2", "2x", "until_fail", "Until-Fail", "18446744073709551616"}) {
        FakeEnvironment env(FakeEnvironment::Values{{"RUNNER_TEST_REPEAT", value}});
        EXPECT_EQ(
            panic_message([&] { (void)repeat_setting(env.lookup()); }),
            "RUNNER_TEST_REPEAT is `" + value + "`, should be a positive integer or `until-fail`.")
            << value;
    }
}

}  // namespace
}  // namespace runner
