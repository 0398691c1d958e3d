// The debug rendering of a text: quoted, with escapes for what would not show.
#pragma once

#include <string>
#include <string_view>

namespace runner {

// The text in double quotes; a backslash before every double quote and backslash;
// tab, CR, LF and NUL as \t \r \n \0; characters that do not show on their own and
// combining marks as \u{hex}; bytes that are not valid UTF-8 as \xhh.
std::string debug_text(std::string_view text);

}  // namespace runner
