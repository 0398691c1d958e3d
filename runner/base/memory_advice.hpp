// Advice to the system about how memory will be used.
//
// Per platform (linux/memory_advice.cpp, windows/memory_advice.cpp): all of it.
#pragma once

#include <cstddef>

namespace runner {

// Asks for huge pages behind [start, start + size), which the caller aligns to them.
// Only advice: when it is declined nothing changes but the speed.
void advise_huge_pages(void* start, std::size_t size);

// Has every thread allocate from the process's one heap rather than make one of its
// own: a thread per case would otherwise map and release a heap for each case that
// allocates. The C library's own settings for this, when present, are left to decide.
void share_one_heap();

}  // namespace runner
