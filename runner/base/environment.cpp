/*
 * process_environment drops values that are not valid UTF-8, as EnvironmentLookup requires.
 * setting_enabled treats an empty value as on, since only exactly "0" turns a switch off.
 */
#include <runner/base/environment.hpp>

#include <runner/base/utf8.hpp>

namespace runner {

std::optional<std::string> process_environment(std::string_view name) {
    std::optional<std::string> text = raw_environment(name);
    if (text && !is_valid_utf8(*text))
        return std::nullopt;
    return text;
}

bool setting_enabled(const EnvironmentLookup& env, std::string_view name) {
    const std::optional<std::string> value = env(name);
    return value.has_value() && *value != "0";
}

}  // namespace runner
