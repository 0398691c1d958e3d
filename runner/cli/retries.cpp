/*
 * Reads the retries setting as an unsigned count; when the setting is absent, the program's
 * default is returned unchanged.
 */
#include <runner/cli/retries.hpp>

#include <limits>
#include <optional>
#include <string>
#include <variant>

#include <runner/base/settings.hpp>
#include <runner/cli/number_rule.hpp>
#include <runner/execution/panic.hpp>

namespace runner {

std::uint32_t retry_count(const EnvironmentLookup& env, std::uint32_t program_default) {
    const std::string name = setting_name(setting::retries);
    const std::optional<std::string> value = env(name);
    if (!value)
        return program_default;
    const auto parsed = parse_u64(*value);
    const auto* count = std::get_if<std::uint64_t>(&parsed);
    // Zero is allowed, meaning a failed case runs no more times. Values above the 32-bit maximum,
    // such as 4294967296, panic rather than being truncated.
    if (count == nullptr || *count > std::numeric_limits<std::uint32_t>::max())
        panic(name + " is `" + *value + "`, should be a whole number of retries.");
    return static_cast<std::uint32_t>(*count);
}

}  // namespace runner
