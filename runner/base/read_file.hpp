// Reading a whole file into memory.
//
// Per platform (linux/read_file.cpp, windows/read_file.cpp): all of it.
#pragma once

#include <filesystem>
#include <string>

#include <runner/base/io_error.hpp>

namespace runner {

// Every byte of the file, or the error of opening or reading it. The size the file
// reports is read into one buffer, so that memory stays near the file's size;
// whatever follows (a growing file) is appended in chunks. A FIFO, socket or device
// is refused at once (InvalidInput): reading one may never end.
IoResult<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace runner
