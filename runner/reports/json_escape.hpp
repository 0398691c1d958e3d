// JSON string escaping of report data (names, paths, messages, captured output).
#pragma once

#include <string>
#include <string_view>

namespace runner {

// Appends the bytes, decoded as UTF-8 with U+FFFD for invalid sequences, as the inside
// of a JSON string: quote, backslash and control bytes escaped, all else unchanged.
void append_json_escaped(std::string& out, std::string_view bytes);

std::string json_escaped(std::string_view bytes);

}  // namespace runner
