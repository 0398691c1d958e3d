// The process entry: hand the test table to the runner.
#include "dashboard_layout_tests.hpp"
#include <runner/entry/run_main.hpp>

int main() {
    runner::run_static_table(dashboard_layout_tests::test_table(), {.settings_prefix = "DASHBOARD_TEST_"});
    return 0;
}
