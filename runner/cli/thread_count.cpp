/*
 * Resolves the worker count: the threads setting when present, otherwise
 * logical_processor_count(). The no-argument overload declared in command_line.hpp reads the
 * process environment.
 */
#include <runner/cli/thread_count.hpp>

#include <string>
#include <variant>

#include <runner/base/processors.hpp>
#include <runner/base/settings.hpp>
#include <runner/cli/command_line.hpp>
#include <runner/cli/number_rule.hpp>
#include <runner/execution/panic.hpp>

namespace runner {

std::uint64_t default_thread_count(const EnvironmentLookup& env) {
    const std::string name = setting_name(setting::threads);
    const std::optional<std::string> value = env(name);
    if (!value)
        return logical_processor_count();
    const auto parsed = parse_u64(*value);
    const auto* count = std::get_if<std::uint64_t>(&parsed);
    // Zero and non-numbers panic, so a count taken from the setting is at least 1.
    if (count == nullptr || *count == 0)
        panic(name + " is `" + *value + "`, should be a positive integer.");
    return *count;
}

std::uint64_t default_thread_count() {
    return default_thread_count(process_environment);
}

}  // namespace runner
