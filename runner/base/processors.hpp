// How many processors this process may run on.
//
// Per platform (linux/processors.cpp, windows/processors.cpp): all of it.
#pragma once

#include <cstdint>

namespace runner {

// The logical processors this process may run on, or 1 when the OS reports none.
std::uint64_t logical_processor_count();

}  // namespace runner
