// The time a case may run before it counts as hung.
#pragma once

#include <chrono>
#include <optional>

#include <runner/base/environment.hpp>

namespace runner {

// The time-limit setting, in whole seconds; nothing when it is absent. A present but
// invalid or zero setting aborts the calling thread.
std::optional<std::chrono::seconds> case_time_limit(const EnvironmentLookup& env);

}  // namespace runner
