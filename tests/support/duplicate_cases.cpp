// With duplicate_cases_other.cpp, a program whose two files declare a case of the
// same name: the runner refuses the table.
#include <runner/runner.hpp>

RUNNER_TEST(unique_here) {}

RUNNER_TEST(declared_twice) {}
