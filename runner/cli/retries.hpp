// How many more times a failed case runs.
#pragma once

#include <cstdint>

#include <runner/base/environment.hpp>

namespace runner {

// The retries setting when present, else the program's default. A present but
// invalid setting aborts the calling thread.
std::uint32_t retry_count(const EnvironmentLookup& env, std::uint32_t program_default);

}  // namespace runner
