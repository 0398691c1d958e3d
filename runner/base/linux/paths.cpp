/*
 * Linux paths are plain bytes, so both conversions pass the text through unchanged.
 */
#include <runner/base/paths.hpp>

namespace runner {

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

std::string platform_source_path(std::string_view file) {
    return std::string(file);
}

}  // namespace runner
