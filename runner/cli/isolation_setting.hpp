// Where a run's cases run, as the isolation setting asks.
#pragma once

#include <runner/base/environment.hpp>
#include <runner/core/isolation.hpp>

namespace runner {

// The isolation setting ("thread" or "process"); `fallback`, the program's choice,
// when it is absent. A present but invalid setting aborts the calling thread.
Isolation isolation_setting(const EnvironmentLookup& env, Isolation fallback);

}  // namespace runner
