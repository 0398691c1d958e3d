// The debug rendering of a text: quoted, with escapes for what would not show.
#pragma once

#include <string>
#include <string_view>

namespace runner {

// "\"a\\\"b\"" for a"b; tab, CR, LF and NUL as \t \r \n \0; other non-printable
// characters and combining marks as \u{hex}; invalid UTF-8 bytes as \x{hex}.
std::string debug_text(std::string_view text);

}  // namespace runner
