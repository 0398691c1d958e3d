#include <runner/base/environment.hpp>

#include <cstdlib>

#include <runner/base/utf8.hpp>

namespace runner {

std::optional<std::string> process_environment(std::string_view name) {
    // Only the main thread reads the environment, and nothing in the process changes it.
    const char* value = std::getenv(std::string(name).c_str());  // NOLINT(concurrency-mt-unsafe)
    if (value == nullptr)
        return std::nullopt;
    std::string text(value);
    if (!is_valid_utf8(text))
        return std::nullopt;
    return text;
}

bool setting_enabled(const EnvironmentLookup& env, std::string_view name) {
    const std::optional<std::string> value = env(name);
    return value.has_value() && *value != "0";
}

}  // namespace runner
