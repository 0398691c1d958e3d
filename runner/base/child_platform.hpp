// What the object's life in child_process.cpp asks of each platform's half
// (linux/child_process.cpp, windows/child_process.cpp), and what it gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <runner/base/child_process.hpp>
#include <runner/base/io_error.hpp>

namespace runner::child_platform {

enum class Pipe : std::uint8_t { output, channel };

// Some bytes from one of the child's pipes, or 0 at its end.
IoResult<std::size_t> read(ChildHandles& child, Pipe pipe, std::span<char> into);

// Waits for the child to end.
IoResult<ChildEnding> wait(ChildHandles& child);

// The number the channel variable holds in decimal: a descriptor, or a handle's value;
// an error naming the variable when it is missing or holds no such number.
IoResult<std::uint64_t> channel_number(std::string_view variable);

}  // namespace runner::child_platform
