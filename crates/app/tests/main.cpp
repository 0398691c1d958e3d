// The process entry is the runner's default main (runner::main), which runs the
// registered checks; this program's settings are named DASHBOARD_TEST_*.
#include <runner/core/case_registry.hpp>

RUNNER_SETTINGS_PREFIX("DASHBOARD_TEST_");
