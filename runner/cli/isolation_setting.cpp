/*
 * Maps the isolation setting onto Isolation. Only the exact strings "thread" and "process" are
 * accepted; absence yields the caller's fallback, and anything else panics.
 */
#include <runner/cli/isolation_setting.hpp>

#include <string>

#include <runner/base/settings.hpp>
#include <runner/execution/panic.hpp>

namespace runner {

Isolation isolation_setting(const EnvironmentLookup& env, Isolation fallback) {
    const std::string name = setting_name(setting::isolation);
    const std::optional<std::string> value = env(name);
    if (!value)
        return fallback;
    if (*value == "thread")
        return Isolation::thread;
    if (*value == "process")
        return Isolation::process;
    panic(name + " is `" + *value + "`, should be `thread` or `process`.");
}

}  // namespace runner
