// The variables through which a test engine that starts the program splits a
// selection across processes and follows each process.
#pragma once

#include <optional>

#include <runner/base/environment.hpp>
#include <runner/cli/build_run_options.hpp>
#include <runner/core/run_options.hpp>

namespace runner {

// Sets options.shard when both shard variables are set and valid, and the engine's
// files that are named (an empty value names none); the JUnit file also asks for every
// case's time. Refuses a shard pair of which only one is set, one that is not a
// number, a total of 0, or an index not below the total.
std::optional<Refusal> read_engine_settings(const EnvironmentLookup& env, RunOptions& options);

}  // namespace runner
