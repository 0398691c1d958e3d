// Writing bytes to a file descriptor in full.
#pragma once

#include <string_view>

#include <runner/base/io_error.hpp>

namespace runner {

// Writes every byte, retrying partial and interrupted writes.
IoStatus write_all(int fd, std::string_view bytes);

}  // namespace runner
