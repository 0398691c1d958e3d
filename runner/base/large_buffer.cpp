/*
 * Grows strings so that a large new block is advised for huge pages before any byte is copied into
 * it; smaller growth uses a plain reserve.
 */
#include <runner/base/large_buffer.hpp>

#include <algorithm>
#include <cstdint>

#include <runner/base/memory_advice.hpp>

namespace runner {
namespace {

constexpr std::uintptr_t huge_page_size = std::uintptr_t{2} << 20;

// Advises the whole huge pages within the buffer's capacity.
void advise_buffer(std::string& buffer) {
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t first = (start + huge_page_size - 1) & ~(huge_page_size - 1);
    // Only whole 2 MiB pages inside the block are advised. For a start of 0x1F0000 and a capacity
    // of 8 MiB, first rounds up to 0x200000 and end rounds down to 0x800000, which advises 6 MiB.
    const std::uintptr_t end = (start + buffer.capacity()) & ~(huge_page_size - 1);
    if (end > first)
        advise_huge_pages(reinterpret_cast<void*>(first), end - first);
}

}  // namespace

void reserve_large(std::string& buffer, std::size_t capacity) {
    if (capacity <= buffer.capacity())
        return;
    if (capacity < large_buffer_capacity) {
        buffer.reserve(capacity);
        return;
    }
    std::string grown;
    grown.reserve(capacity);
    advise_buffer(grown);
    grown.append(buffer);
    buffer.swap(grown);
}

void append_large(std::string& buffer, std::string_view bytes) {
    const std::size_t needed = buffer.size() + bytes.size();
    if (needed > buffer.capacity())
        reserve_large(buffer, std::max(needed, buffer.capacity() * 2));
    buffer.append(bytes);
}

}  // namespace runner
