/*
 * Reads the per-case time limit in whole seconds. Absence yields nothing; zero, a non-number or a
 * value above the bound below panics.
 */
#include <runner/cli/time_limit.hpp>

#include <limits>
#include <string>
#include <variant>

#include <runner/base/settings.hpp>
#include <runner/cli/number_rule.hpp>
#include <runner/execution/panic.hpp>

namespace runner {

std::optional<std::chrono::seconds> case_time_limit(const EnvironmentLookup& env) {
    const std::string name = setting_name(setting::timeout);
    const std::optional<std::string> value = env(name);
    if (!value)
        return std::nullopt;
    const auto parsed = parse_u64(*value);
    const auto* seconds = std::get_if<std::uint64_t>(&parsed);
    // The upper bound is the largest int64 value, and anything above it is refused before the cast
    // to seconds' signed count.
    constexpr auto longest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (seconds == nullptr || *seconds == 0 || *seconds > longest)
        panic(name + " is `" + *value + "`, should be a positive whole number of seconds.");
    return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(*seconds));
}

}  // namespace runner
