// The second file of duplicate_cases: the same name as a case of the first.
#include <runner/runner.hpp>

RUNNER_TEST(declared_twice) {}
