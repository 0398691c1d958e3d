// The program of a project that uses the runner: it includes the public header alone
// and declares a case of each form, all passing but one that aborts, run by the
// runner's own main with settings named by the program's own prefix.
#include <runner/runner.hpp>

#include <string>
#include <string_view>

RUNNER_SETTINGS_PREFIX("CONSUMER_TEST_");

RUNNER_TEST(adds_up) {
    REQUIRE_EQ(2 + 2, 4);
}

RUNNER_TEST(aborts) {
    runner::panic("the consumer's failure");
}

namespace {

struct Counter {
    int count = 0;
};

struct Parse {
    std::string_view label;
    std::string_view text;
    int value;
};
constexpr Parse parses[] = {{"zero", "0", 0}, {"forty_two", "42", 42}};

constexpr int small_numbers[] = {1, 2, 3};

}  // namespace

RUNNER_TEST_F(Counter, counts_from_zero) {
    REQUIRE_EQ(++count, 1);
}

RUNNER_TEST_P(parses_number, parses) {
    REQUIRE_EQ(std::stoi(std::string(param.text)), param.value);
}

RUNNER_TEST_P(is_small, small_numbers) {
    REQUIRE(param < 10);
}

RUNNER_TEST_T(empty_is_neutral, runner::Types<int, double, std::string>) {
    REQUIRE(TestType{} + TestType{} == TestType{});
}
