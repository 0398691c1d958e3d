// Time thresholds of one test kind, read from its environment setting.
#pragma once

#include <optional>
#include <string_view>

#include <runner/base/environment.hpp>
#include <runner/core/run_options.hpp>

namespace runner {

// "WARN,CRITICAL" in milliseconds. Absent setting: nothing, the caller keeps its
// default. An invalid value aborts the calling thread.
std::optional<TimeThresholds> thresholds_from_environment(std::string_view setting_name,
                                                          const EnvironmentLookup& env);

}  // namespace runner
