/*
 * Converts between UTF-16 and UTF-8: to_utf8 hands the work to append_utf16_as_utf8, and to_utf16
 * decodes one byte sequence at a time, writing each code point through append_utf16 as one unit or
 * a surrogate pair.
 */
#include "wide_text.hpp"

#include <cstdint>

#include <runner/base/utf8.hpp>

namespace runner::windows {
namespace {

void append_utf16(std::wstring& out, std::uint32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<wchar_t>(cp));
        return;
    }
    // Above U+FFFF a pair is written; for U+1F600, minus 0x10000 is 0xF600, giving 0xD83D
    // (0xD800|0x3D) then 0xDE00 (0xDC00|0x200).
    cp -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 | (cp >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 | (cp & 0x3FF)));
}

}  // namespace

std::string to_utf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    append_utf16_as_utf8(out, text.data(), text.size());
    return out;
}

std::wstring to_utf16(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
    };
    const auto continuation = [&](std::size_t i) {
        return i < text.size() && (byte(i) & 0xC0) == 0x80;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint32_t lead = byte(i);
        // An invalid or truncated sequence gives U+FFFD and consumes only its lead byte, so the
        // next byte is tried as a fresh lead.
        std::uint32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead < 0xE0 && continuation(i + 1)) {
            cp = ((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F);
            length = 2;
        } else if (lead >= 0xE0 && lead < 0xF0 && continuation(i + 1) && continuation(i + 2)) {
            // Surrogates are taken as they come: they are what to_utf8 made of a lone one.
            cp = ((lead & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
            // Overlong forms below 0x800, such as E0 80 80, are refused this way.
            length = cp >= 0x800 ? 3 : 1;
            if (length == 1)
                cp = 0xFFFD;
        } else if (lead >= 0xF0 && lead < 0xF5 && continuation(i + 1) && continuation(i + 2) &&
                   continuation(i + 3)) {
            cp = ((lead & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) |
                 ((byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
            length = cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 1;
            if (length == 1)
                cp = 0xFFFD;
        }
        append_utf16(out, cp);
        i += length;
    }
    return out;
}

}  // namespace runner::windows
