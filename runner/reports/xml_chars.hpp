// Characters that XML 1.0 cannot carry in any form: the C0 controls other than tab,
// line feed and carriage return, and the noncharacters U+FFFE and U+FFFF. (Surrogates
// never reach this point: UTF-8 decoding has already replaced them.) One such
// character makes a consumer reject the whole document, so each is written as U+FFFD.
#pragma once

#include <cstddef>
#include <string_view>

namespace runner {

inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The byte length of the character at p when XML 1.0 forbids it, otherwise 0.
// p < end; the text is valid UTF-8.
inline std::size_t xml_forbidden_length(const char* p, const char* end) {
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x20)
        return (b == '\t' || b == '\n' || b == '\r') ? 0 : 1;
    if (b == 0xEF && end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBF &&
        (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE)
        return 3;
    return 0;
}

}  // namespace runner
