// Where a run's cases run. Apart from the run's options, so that a program's entry
// can name it without them.
#pragma once

#include <cstdint>

namespace runner {

// On a worker thread of this process, or in a child process of its own.
enum class Isolation : std::uint8_t { thread, process };

}  // namespace runner
