// How many cases may run at once when --test-threads is absent.
#pragma once

#include <cstdint>

#include <runner/base/environment.hpp>

namespace runner {

// The logical processors this process may run on, or 1 when the OS reports none.
std::uint64_t logical_processor_count();

// The thread-count setting when present, else logical_processor_count(). A present
// but invalid or zero setting aborts the calling thread.
std::uint64_t default_thread_count(const EnvironmentLookup& env);

}  // namespace runner
