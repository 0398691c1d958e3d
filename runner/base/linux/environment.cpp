/*
 * Reads an environment variable, giving nullopt when it is unset and a std::string copy of its
 * value otherwise.
 */
#include <runner/base/environment.hpp>

#include <cstdlib>

namespace runner {

std::optional<std::string> raw_environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());  // NOLINT(concurrency-mt-unsafe)
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

}  // namespace runner
