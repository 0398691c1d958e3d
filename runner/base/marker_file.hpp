// Files whose presence, not content, tells another process something: a test engine
// learns from them that the program knows its protocol, or that it ended early.
//
// Per platform (linux/marker_file.cpp, windows/marker_file.cpp): all of it.
#pragma once

#include <filesystem>

#include <runner/base/io_error.hpp>

namespace runner {

// Creates the file empty when it is missing and sets its modification time to now;
// an existing file keeps its content.
IoStatus touch_file(const std::filesystem::path& path);

// Removes the file. One that is already gone counts as removed: only its absence
// matters.
IoStatus remove_file(const std::filesystem::path& path);

}  // namespace runner
