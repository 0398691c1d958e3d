#include <runner/cli/thread_count.hpp>

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <variant>

#include <runner/cli/command_line.hpp>
#include <runner/base/settings.hpp>
#include <runner/cli/number_rule.hpp>
#include <runner/execution/panic.hpp>

namespace runner {

std::uint64_t logical_processor_count() {
    // The affinity mask counts only the processors this process may use; a mask too
    // small for the machine's processor numbers is retried larger.
    for (int processors = CPU_SETSIZE; processors <= (1 << 20); processors *= 2) {
        cpu_set_t* set = CPU_ALLOC(processors);
        if (set == nullptr)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(size, set);
        const int rc = sched_getaffinity(0, size, set);
        const int count = rc == 0 ? CPU_COUNT_S(size, set) : 0;
        const bool too_small = rc != 0 && errno == EINVAL;
        CPU_FREE(set);
        if (count > 0)
            return static_cast<std::uint64_t>(count);
        if (!too_small)
            break;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::uint64_t>(online) : 1;
}

std::uint64_t default_thread_count(const EnvironmentLookup& env) {
    const std::string name = setting_name(setting::threads);
    const std::optional<std::string> value = env(name);
    if (!value)
        return logical_processor_count();
    const auto parsed = parse_u64(*value);
    const auto* count = std::get_if<std::uint64_t>(&parsed);
    if (count == nullptr || *count == 0)
        panic(name + " is `" + *value +
              "`, should be a positive integer.");
    return *count;
}

std::uint64_t default_thread_count() {
    return default_thread_count(process_environment);
}

}  // namespace runner
