// Environment settings of the runner: their names and how they are looked up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace runner {

// Looks a setting up by name: absent when it is unset or its value is not valid
// UTF-8. Settings are read through this seam so that tests control them.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
std::optional<std::string> process_environment(std::string_view name);

// A switch setting: on when present with any value other than exactly "0".
bool setting_enabled(const EnvironmentLookup& env, std::string_view name);

namespace setting {
inline constexpr std::string_view unstable_features = "DASHBOARD_TEST_UNSTABLE_FEATURES";
inline constexpr std::string_view time_unit = "DASHBOARD_TEST_TIME_UNIT";
inline constexpr std::string_view time_integration = "DASHBOARD_TEST_TIME_INTEGRATION";
inline constexpr std::string_view time_doctest = "DASHBOARD_TEST_TIME_DOCTEST";
inline constexpr std::string_view shuffle = "DASHBOARD_TEST_SHUFFLE";
inline constexpr std::string_view shuffle_seed = "DASHBOARD_TEST_SHUFFLE_SEED";
inline constexpr std::string_view no_capture = "DASHBOARD_TEST_NO_CAPTURE";
inline constexpr std::string_view threads = "DASHBOARD_TEST_THREADS";
}  // namespace setting

}  // namespace runner
