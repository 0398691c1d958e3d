// The program of a project that uses the runner: two cases that declare themselves,
// one passing and one that aborts, run by the runner's own main with settings named
// by the program's own prefix.
#include <runner/core/case_registry.hpp>
#include <runner/execution/panic.hpp>

RUNNER_SETTINGS_PREFIX("CONSUMER_TEST_");

RUNNER_TEST(adds_up) {
    REQUIRE_EQ(2 + 2, 4);
}

RUNNER_TEST(aborts) {
    runner::panic("the consumer's failure");
}
