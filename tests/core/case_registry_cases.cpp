// The second file of the registry tests: its name sorts before the first's, and it
// is linked after it.
#include <runner/core/case_registry.hpp>

#include "core/case_registry_cases.hpp"

namespace registry_test {

RUNNER_TEST(other_file_first) {}
RUNNER_TEST(other_file_second) {}

namespace {
const int registered_here = static_cast<int>(runner::registered_cases().size());
}  // namespace

int other_file_cases_registered() {
    return registered_here;
}

}  // namespace registry_test
