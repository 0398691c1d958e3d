// The program of a project that uses the runner: it includes the public header alone,
// declares a case of each form and uses each assertion, all passing but one case that
// aborts and one that skips itself, run by the runner's own main with settings named
// by the program's own prefix.
#include <runner/runner.hpp>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// Each assertion, fatal and non-fatal, passing.
RUNNER_TEST(asserts_each_way) {
    const std::vector<int> values{1, 2, 3};
    RUNNER_INFO("values {}", values);
    REQUIRE(values.size() == 3);
    CHECK(values.front() == 1);
    REQUIRE_EQ(values, (std::vector<int>{1, 2, 3}), "with a message");
    CHECK_EQ(values[1], 2);
    REQUIRE_NE(values[0], values[1]);
    CHECK_NE(values[1], values[2]);
    REQUIRE_LT(values[0], values[1]);
    CHECK_LT(values[1], values[2]);
    REQUIRE_LE(values[0], 1);
    CHECK_LE(values[1], 2);
    REQUIRE_GT(values[2], values[1]);
    CHECK_GT(values[1], values[0]);
    REQUIRE_GE(values[2], 3);
    CHECK_GE(values[1], 2);
    REQUIRE_NEAR(0.1 + 0.2, 0.3, 1e-9);
    CHECK_NEAR(1.0 / 3, 0.333, 1e-3);
    REQUIRE(0.1 + 0.2 == runner::approx(0.3));
    CHECK(1e9 + 1 == runner::approx(1e9).rel(1e-6));
    REQUIRE_THROWS(values.at(3));
    CHECK_THROWS(throw 1);
    REQUIRE_THROWS_AS(values.at(3), std::out_of_range);
    CHECK_THROWS_AS(throw std::invalid_argument("bad"), std::logic_error);
    REQUIRE_THROWS_WITH(throw std::runtime_error("disk full"), "full");
    CHECK_THROWS_WITH(std::stoi("x"), "stoi");
    REQUIRE_NOTHROW(values.at(2));
    CHECK_NOTHROW(std::stoi("7"));
}

RUNNER_TEST(skips_at_run_time) {
    RUNNER_SKIP("nothing to check here");
}
