/*
 * Tests thresholds_from_environment, which reads a named variable holding "warn,critical" in
 * milliseconds and returns TimeThresholds, or nullopt when the variable is unset. The value must
 * be exactly two comma-separated numbers, and warn may not exceed critical. Durations beyond the
 * nanoseconds range saturate to its maximum. Each invalid form aborts with a message that names
 * the variable and quotes the whole value or the part that failed.
 */
#include <runner/cli/time_thresholds.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cli/fake_environment.hpp"
#include "cli/panic_message.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;
using testing::FakeEnvironment;
using testing::panic_message;

// The variable name is passed in by the caller; these tests use this one.
constexpr std::string_view name = "RUNNER_TEST_TIME_UNIT";

TEST(ThresholdsFromEnvironment, AbsentSettingGivesNothing) {
    FakeEnvironment env;
    EXPECT_EQ(thresholds_from_environment(name, env.lookup()), std::nullopt);
    EXPECT_EQ(env.reads(), std::vector<std::string>{std::string(name)});
}

// Equal thresholds and zero are allowed. For saturation, 10000000000000 ms is 10^19 ns, above the
// roughly 9.22×10^18 ns that nanoseconds can hold, so both thresholds become the maximum.
TEST(ThresholdsFromEnvironment, ReadsWarnThenCriticalInMilliseconds) {
    const struct {
        std::string value;
        TimeThresholds expected;
    } cases[] = {
        {"500,2000", {500ms, 2s}},
        {"7,7", {7ms, 7ms}},
        {"0,0", {0ms, 0ms}},
        {"+1,+2", {1ms, 2ms}},
        // Beyond the range of the duration type a threshold saturates instead of wrapping.
        {"1,18446744073709551615", {1ms, std::chrono::nanoseconds::max()}},
        {"10000000000000,10000000000001",
         {std::chrono::nanoseconds::max(), std::chrono::nanoseconds::max()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        FakeEnvironment env(FakeEnvironment::Values{{std::string(name), c.value}});
        EXPECT_EQ(thresholds_from_environment(name, env.lookup()), c.expected);
    }
}

// Only the first comma splits the value: "1,2,3" fails on "2,3". Without a comma, or when the
// value is empty, the whole value is quoted. The warn part is checked first, so "x,y" reports only
// x. A leading space makes " 2000" invalid.
TEST(ThresholdsFromEnvironment, InvalidValueAbortsWithItsMessage) {
    const struct {
        std::string value;
        std::string message;
    } cases[] = {
        {"500;2000",
         "Duration variable RUNNER_TEST_TIME_UNIT expected to have 2 numbers separated by "
         "comma, but got 500;2000"},
        {"",
         "Duration variable RUNNER_TEST_TIME_UNIT expected to have 2 numbers separated by "
         "comma, but got "},
        {"500, 2000",
         "Duration value in variable RUNNER_TEST_TIME_UNIT is expected to be a number, but got "
         " 2000"},
        {"1,2,3",
         "Duration value in variable RUNNER_TEST_TIME_UNIT is expected to be a number, but got "
         "2,3"},
        {",5",
         "Duration value in variable RUNNER_TEST_TIME_UNIT is expected to be a number, but "
         "got "},
        {"x,y",
         "Duration value in variable RUNNER_TEST_TIME_UNIT is expected to be a number, but got "
         "x"},
        {"2000,500", "Test execution warn time should be less or equal to the critical time"},
        // Compared before saturation: both would saturate to the same duration.
        {"18446744073709551615,10000000000000",
         "Test execution warn time should be less or equal to the critical time"},
    };
    // Each message must match in full, so a change to its wording or to what part it quotes breaks
    // these cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        FakeEnvironment env(FakeEnvironment::Values{{std::string(name), c.value}});
        EXPECT_EQ(panic_message([&] { (void)thresholds_from_environment(name, env.lookup()); }),
                  c.message);
    }
}

}  // namespace
}  // namespace runner
