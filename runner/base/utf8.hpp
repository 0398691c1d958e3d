// UTF-8 validation and decoding with replacement of invalid sequences.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runner {

// Whether the bytes are valid UTF-8 in full (no surrogates, no overlong forms).
bool is_valid_utf8(std::string_view bytes);

// The length of the longest valid UTF-8 prefix.
std::size_t valid_utf8_prefix(std::string_view bytes);

// The bytes decoded as UTF-8, each maximal invalid subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Appends utf8_lossy(bytes) to out.
void append_utf8_lossy(std::string& out, std::string_view bytes);

// Appends the UTF-8 form of a code point below 0x200000. A surrogate gets its
// three-byte form, which is not valid UTF-8, so that text that was not valid UTF-16
// stays recognisable as such.
void append_utf8(std::string& out, char32_t cp);

// Appends UTF-16 code units as UTF-8: a surrogate pair as its character, a lone
// surrogate as append_utf8 writes it.
template <typename Unit>
void append_utf16_as_utf8(std::string& out, const Unit* units, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const auto unit = static_cast<char32_t>(static_cast<char16_t>(units[i]));
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size) {
            const auto next = static_cast<char32_t>(static_cast<char16_t>(units[i + 1]));
            if (next >= 0xDC00 && next <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        append_utf8(out, unit);
    }
}

}  // namespace runner
