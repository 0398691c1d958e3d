#include <runner/base/paths.hpp>

#include <algorithm>

#include "wide_text.hpp"

namespace runner {

std::filesystem::path path_from_utf8(std::string_view text) {
    // Through UTF-16 directly: a narrow path would pass through the ANSI code page.
    return std::filesystem::path(windows::to_utf16(text));
}

std::string platform_source_path(std::string_view file) {
    std::string path(file);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace runner
