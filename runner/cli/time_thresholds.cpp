/*
 * Parses a "WARN,CRITICAL" setting in milliseconds into TimeThresholds. The text is split at the
 * first comma, each side is parsed with the shared number rule, warn must not exceed critical, and
 * each value becomes nanoseconds. Each invalid form panics with a message naming the setting; an
 * absent setting yields nothing.
 */
#include <runner/cli/time_thresholds.hpp>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include <runner/cli/number_rule.hpp>
#include <runner/execution/panic.hpp>

namespace runner {
namespace {

std::uint64_t milliseconds_part(std::string_view setting_name, std::string_view part) {
    const auto parsed = parse_u64(part);
    if (const auto* value = std::get_if<std::uint64_t>(&parsed))
        return *value;
    panic("Duration value in variable " + std::string(setting_name) +
          " is expected to be a number, but got " + std::string(part));
}

// Values beyond the range of nanoseconds (about 292 years) saturate instead of wrapping.
std::chrono::nanoseconds to_duration(std::uint64_t milliseconds) {
    constexpr auto max_ns = std::numeric_limits<std::chrono::nanoseconds::rep>::max();
    // The division truncates: for a 64-bit rep the bound is 9223372036854 ms, and anything greater
    // returns nanoseconds::max() instead of overflowing.
    constexpr auto max_ms = static_cast<std::uint64_t>(max_ns / 1'000'000);
    if (milliseconds > max_ms)
        return std::chrono::nanoseconds::max();
    // Below the bound, the milliseconds value converts implicitly to nanoseconds without loss.
    return std::chrono::milliseconds(static_cast<std::int64_t>(milliseconds));
}

}  // namespace

std::optional<TimeThresholds> thresholds_from_environment(std::string_view setting_name,
                                                          const EnvironmentLookup& env) {
    const std::optional<std::string> value = env(setting_name);
    if (!value)
        return std::nullopt;
    const std::string_view text = *value;
    // Only the first comma splits the text, so "1,2,3" leaves "2,3" as the critical part, which
    // fails the number rule. "500," leaves an empty part, which is also refused.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        panic("Duration variable " + std::string(setting_name) +
              " expected to have 2 numbers separated by comma, but got " + *value);
    const std::uint64_t warn = milliseconds_part(setting_name, text.substr(0, comma));
    const std::uint64_t critical = milliseconds_part(setting_name, text.substr(comma + 1));
    // Equal values are accepted, so "500,500" is valid.
    if (warn > critical)
        panic("Test execution warn time should be less or equal to the critical time");
    return TimeThresholds{to_duration(warn), to_duration(critical)};
}

}  // namespace runner
