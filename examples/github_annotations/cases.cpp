// The example's cases: one that passes, and failures of several kinds (a REQUIRE, a
// panic, two CHECKs in one case) whose messages and names hold the characters a
// workflow command must escape.
#include <utility>

#include <runner/runner.hpp>

RUNNER_SETTINGS_PREFIX("EXAMPLE_TEST_");

RUNNER_TEST(adds_up) {
    REQUIRE_EQ(2 + 2, 4);
}

RUNNER_TEST(rounds_a_share) {
    const int share = 49;
    REQUIRE_EQ(share, 50);
}

RUNNER_TEST(reports_a_share) {
    runner::panic("share: 50%\r\nof 2, at most");
}

// The second type's case is named "fits_in_a_byte::std::pair<char, int>".
RUNNER_TEST_T(fits_in_a_byte, runner::Types<char, std::pair<char, int>>) {
    REQUIRE(sizeof(TestType) == 1);
}

// Two failing checks in one case: two annotations, each on its own line.
RUNNER_TEST(keeps_a_range) {
    const int low = 3;
    const int high = 7;
    CHECK(low == 0);
    CHECK(high == 10);
}
