// The runner's entry: parse, then list or run, then set the exit status.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <runner/base/settings.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

// Returns only when the exit status is 0; otherwise ends the process with 101.
void run_main(std::span<const std::string> args, std::vector<TestCase> cases);

// What a program chooses for its runner.
struct RunnerConfig {
    // The prefix of every environment setting's name.
    std::string_view settings_prefix = default_settings_prefix;
};

// Runs a fixed table with the process arguments. Returns when the exit status is 0.
void run_static_table(std::span<const TestCase> table, const RunnerConfig& config = {});

}  // namespace runner
