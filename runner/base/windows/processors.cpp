#include <runner/base/processors.hpp>

#include <windows.h>

#include <bit>

namespace runner {

std::uint64_t logical_processor_count() {
    // The affinity mask counts only the processors this process may use, within its
    // processor group.
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) != 0 &&
        process_mask != 0)
        return static_cast<std::uint64_t>(std::popcount(static_cast<std::uint64_t>(process_mask)));
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

}  // namespace runner
