// Writing bytes to a file descriptor in full.
//
// Per platform (linux/fd_write.cpp, windows/fd_write.cpp): all of it.
#pragma once

#include <string_view>

#include <runner/base/io_error.hpp>

namespace runner {

// Writes every byte, retrying partial and interrupted writes.
IoStatus write_all(int fd, std::string_view bytes);

// Closes a descriptor this process opened; nothing is left to report by then.
void close_fd(int fd);

}  // namespace runner
