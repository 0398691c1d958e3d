/*
 * Only the huge-page hint; a refused madvise is ignored.
 */
#include <runner/base/memory_advice.hpp>

#include <sys/mman.h>

namespace runner {

void advise_huge_pages(void* start, std::size_t size) {
    static_cast<void>(madvise(start, size, MADV_HUGEPAGE));
}

}  // namespace runner
