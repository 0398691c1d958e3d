// The runner's entry: parse, then list or run, then set the exit status.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <runner/core/test_types.hpp>

namespace runner {

// Returns only when the exit status is 0; otherwise ends the process with 101.
void run_main(std::span<const std::string> args, std::vector<TestCase> cases);

// Runs a fixed table with the process arguments. Returns when the exit status is 0.
void run_static_table(std::span<const TestCase> table);

}  // namespace runner
