/*
 * Linux memory advice: huge-page hints through madvise and a single malloc arena through mallopt,
 * both failures ignored.
 */
#include <runner/base/memory_advice.hpp>

#include <malloc.h>
#include <sys/mman.h>

#include <runner/base/environment.hpp>

namespace runner {

void advise_huge_pages(void* start, std::size_t size) {
    static_cast<void>(madvise(start, size, MADV_HUGEPAGE));
}

void share_one_heap() {
#ifdef M_ARENA_MAX
    // Either variable set means the C library's own arena setting stands.
    if (raw_environment("MALLOC_ARENA_MAX") || raw_environment("GLIBC_TUNABLES"))
        return;
    static_cast<void>(mallopt(M_ARENA_MAX, 1));
#endif
}

}  // namespace runner
