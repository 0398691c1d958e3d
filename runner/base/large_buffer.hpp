// Growing text buffers that may become large: the system backs their large blocks
// with huge pages where it offers them, which saves a page fault every 4 KiB; in a
// virtual machine each fault can cost as much as copying the page's bytes many times.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runner {

// Buffers from this capacity on get the advice.
inline constexpr std::size_t large_buffer_capacity = std::size_t{4} << 20;

// Makes room for at least capacity bytes. A large new block gets the advice before
// the buffer's bytes are copied into it. Advice changes no byte: a system without
// huge pages declines it, and the buffer keeps ordinary pages.
void reserve_large(std::string& buffer, std::size_t capacity);

// Appends the bytes, growing the buffer by doubling through reserve_large.
void append_large(std::string& buffer, std::string_view bytes);

}  // namespace runner
