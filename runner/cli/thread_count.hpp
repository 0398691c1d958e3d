// How many cases may run at once when --test-threads is absent.
#pragma once

#include <cstdint>

#include <runner/base/environment.hpp>

namespace runner {

// The thread-count setting when present, else logical_processor_count(). A present
// but invalid or zero setting aborts the calling thread.
std::uint64_t default_thread_count(const EnvironmentLookup& env);

}  // namespace runner
