// How the runner looks its environment settings up.
//
// Per platform (linux/environment.cpp, windows/environment.cpp): raw_environment().
// environment.cpp: process_environment() and setting_enabled().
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

// A variable's bytes as the environment holds them, valid UTF-8 or not; absent when
// unset. Only the main thread reads the environment, and nothing in the process
// changes it.
std::optional<std::string> raw_environment(std::string_view name);

// A switch setting: on when present with any value other than exactly "0".
bool setting_enabled(const EnvironmentLookup& env, std::string_view name);

}  // namespace runner
