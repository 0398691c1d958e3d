// Advice to the system about how memory will be used.
#pragma once

#include <cstddef>

namespace runner {

// Asks for huge pages behind [start, start + size), which the caller aligns to them.
// Only advice: when it is declined nothing changes but the speed.
void advise_huge_pages(void* start, std::size_t size);

}  // namespace runner
