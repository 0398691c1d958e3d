// The names of the runner's environment settings. They share one prefix, which the
// program chooses before its run starts (the dashboard executable's is
// "DASHBOARD_TEST_"); a program that chooses none gets default_settings_prefix.
#pragma once

#include <string>
#include <string_view>

namespace runner {

inline constexpr std::string_view default_settings_prefix = "RUNNER_TEST_";

// Sets the prefix for the rest of the process. Called before any setting is read;
// the prefix is copied.
void set_settings_prefix(std::string_view prefix);
std::string_view settings_prefix();

// The full name of a setting: the prefix followed by its suffix.
std::string setting_name(std::string_view suffix);

// The suffixes of the settings.
namespace setting {
inline constexpr std::string_view unstable_features = "UNSTABLE_FEATURES";
inline constexpr std::string_view time_unit = "TIME_UNIT";
inline constexpr std::string_view time_integration = "TIME_INTEGRATION";
inline constexpr std::string_view time_doctest = "TIME_DOCTEST";
inline constexpr std::string_view shuffle = "SHUFFLE";
inline constexpr std::string_view shuffle_seed = "SHUFFLE_SEED";
inline constexpr std::string_view no_capture = "NO_CAPTURE";
inline constexpr std::string_view threads = "THREADS";
inline constexpr std::string_view backtrace = "BACKTRACE";
inline constexpr std::string_view min_stack = "MIN_STACK";
inline constexpr std::string_view timeout = "TIMEOUT";
inline constexpr std::string_view isolation = "ISOLATION";
inline constexpr std::string_view retries = "RETRIES";
inline constexpr std::string_view repeat = "REPEAT";
}  // namespace setting

// The variables a test engine sets for each test process it starts: fixed names,
// without the prefix, since the engine chooses them.
namespace engine_variable {
inline constexpr std::string_view total_shards = "TEST_TOTAL_SHARDS";
inline constexpr std::string_view shard_index = "TEST_SHARD_INDEX";
inline constexpr std::string_view shard_status_file = "TEST_SHARD_STATUS_FILE";
inline constexpr std::string_view xml_output_file = "XML_OUTPUT_FILE";
inline constexpr std::string_view premature_exit_file = "TEST_PREMATURE_EXIT_FILE";
}  // namespace engine_variable

}  // namespace runner
