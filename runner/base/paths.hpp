// The platform's conventions for path text.
//
// Per platform (linux/paths.cpp, windows/paths.cpp): all of it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace runner {

// A path given as UTF-8 text (an argument, a setting), for opening.
std::filesystem::path path_from_utf8(std::string_view text);

// A source file's path as the platform's builds write it: with the platform's
// separator.
std::string platform_source_path(std::string_view file);

}  // namespace runner
