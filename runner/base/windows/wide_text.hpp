// Conversions between the system's UTF-16 and the runner's UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace runner::windows {

// UTF-16 as UTF-8. A lone surrogate becomes its three-byte form, which is not valid
// UTF-8: text that was not valid UTF-16 stays invalid text.
std::string to_utf8(std::wstring_view text);

// UTF-8 as UTF-16; the three-byte form of a lone surrogate comes back as it, so that
// to_utf16(to_utf8(w)) == w. Bytes that are no UTF-8 at all become U+FFFD.
std::wstring to_utf16(std::string_view text);

}  // namespace runner::windows
