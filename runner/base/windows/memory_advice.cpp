#include <runner/base/memory_advice.hpp>

namespace runner {

void advise_huge_pages(void*, std::size_t) {
    // Large pages are only had at allocation, with a privilege a test run lacks: the
    // advice is declined, which changes nothing but the speed.
}

void share_one_heap() {
    // The C runtime's heap is already one for the whole process.
}

}  // namespace runner
