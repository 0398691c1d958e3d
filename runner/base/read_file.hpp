// Reading a whole file into memory.
#pragma once

#include <filesystem>
#include <string>

#include <runner/base/io_error.hpp>

namespace runner {

// Every byte of the file, or the error of opening or reading it. The size the file
// reports is read into one buffer, so that memory stays near the file's size;
// whatever follows (a growing file, a pipe) is appended in chunks.
IoResult<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace runner
