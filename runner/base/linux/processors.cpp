#include <runner/base/processors.hpp>

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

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

}  // namespace runner
