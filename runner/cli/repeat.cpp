/*
 * Reads the repeat setting. "until-fail" becomes Repeat{}, whose times of 0 means repeat until a
 * failure; a positive number gives that many iterations. Absence yields nothing, and anything else
 * panics.
 */
#include <runner/cli/repeat.hpp>

#include <string>
#include <variant>

#include <runner/base/settings.hpp>
#include <runner/cli/number_rule.hpp>
#include <runner/execution/panic.hpp>

namespace runner {

std::optional<Repeat> repeat_setting(const EnvironmentLookup& env) {
    const std::string name = setting_name(setting::repeat);
    const std::optional<std::string> value = env(name);
    if (!value)
        return std::nullopt;
    if (*value == "until-fail")
        return Repeat{};
    const auto parsed = parse_u64(*value);
    const auto* times = std::get_if<std::uint64_t>(&parsed);
    // 0 is refused because Repeat reserves times 0 for until-fail.
    if (times == nullptr || *times == 0)
        panic(name + " is `" + *value + "`, should be a positive integer or `until-fail`.");
    return Repeat{*times};
}

}  // namespace runner
