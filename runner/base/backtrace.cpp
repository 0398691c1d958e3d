/*
 * Reads the backtrace setting from the environment once per process, and gives whether stack
 * traces are wanted.
 */
#include <runner/base/backtrace.hpp>

#include <runner/base/environment.hpp>
#include <runner/base/settings.hpp>

namespace runner {
namespace {

bool read_backtrace_setting() {
    const std::optional<std::string> value = raw_environment(setting_name(setting::backtrace));
    // An unset variable means off; an empty value means on.
    return value && *value != "0";
}

}  // namespace

bool backtrace_enabled() {
    static const bool enabled = read_backtrace_setting();
    return enabled;
}

}  // namespace runner
