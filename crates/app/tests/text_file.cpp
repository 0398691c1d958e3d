/*
 * Reads a file into a TextRead and requires valid UTF-8. expect then gives the text, or aborts at
 * the caller's place with the context and error.
 */
#include "text_file.hpp"

#include <runner/base/read_file.hpp>
#include <runner/base/utf8.hpp>
#include <runner/execution/panic.hpp>

namespace dashboard_layout_tests {

std::string TextRead::expect(std::string_view context, std::source_location where) && {
    if (!result_)
        runner::panic(std::string(context) + ": " + result_.error().debug(), where);
    return std::move(result_.value());
}

TextRead read_file(const std::filesystem::path& path) {
    runner::IoResult<std::string> bytes = runner::read_whole_file(path);
    // Only a successful read is checked; a read error passes through unchanged.
    if (bytes && !runner::is_valid_utf8(bytes.value()))
        return TextRead(runner::IoError::with_message(runner::ErrorKind::InvalidData,
                                                      "stream did not contain valid UTF-8"));
    return TextRead(std::move(bytes));
}

}  // namespace dashboard_layout_tests
