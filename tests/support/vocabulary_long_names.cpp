// The vocabulary with only its RUNNER_ spellings: the short forms stay undefined, so a
// program whose own macros take those names can still include the header.
#define RUNNER_NO_SHORT_MACROS
#include <runner/runner.hpp>

#if defined(REQUIRE) || defined(CHECK) || defined(REQUIRE_EQ) || defined(INFO) || defined(SKIP)
#error "RUNNER_NO_SHORT_MACROS leaves the short forms undefined"
#endif
// The program's own CHECK.
#define CHECK(condition) (condition)

RUNNER_TEST(long_names_only) {
    RUNNER_INFO("long names");
    RUNNER_REQUIRE(CHECK(1 + 1 == 2));
    RUNNER_CHECK_EQ(2, 2);
    RUNNER_REQUIRE_NEAR(1.0, 1.0, 0.0);
    RUNNER_CHECK_THROWS(throw 1);
}
