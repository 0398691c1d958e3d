#include <runner/base/debug_text.hpp>

#include <cstdint>

#include <runner/base/escaped_chars.hpp>
#include <runner/base/utf8.hpp>

namespace runner {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void append_code_point_escape(std::string& out, char32_t cp) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = hex_digits[cp & 0xF];
        cp >>= 4;
    } while (cp != 0);
    out.append("\\u{");
    while (n > 0)
        out.push_back(digits[--n]);
    out.push_back('}');
}

void append_byte_escape(std::string& out, unsigned char byte) {
    out.append("\\x");
    out.push_back(hex_digits[byte >> 4]);
    out.push_back(hex_digits[byte & 0xF]);
}

const char* short_escape(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\t':
            return "\\t";
        case '\r':
            return "\\r";
        case '\n':
            return "\\n";
        case '\0':
            return "\\0";
        default:
            return nullptr;
    }
}

// Decodes the sequence at p; the bytes are known to be valid UTF-8.
char32_t decode(const unsigned char* p, std::size_t* length) {
    const unsigned char b0 = p[0];
    // The caller only passes bytes of 0x80 and above from valid UTF-8, so a lead byte below 0xE0
    // here must start a two-byte sequence.
    if (b0 < 0xE0) {
        *length = 2;
        return static_cast<char32_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F));
    }
    if (b0 < 0xF0) {
        *length = 3;
        return static_cast<char32_t>(((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
    }
    *length = 4;
    return static_cast<char32_t>(((b0 & 0x07) << 18) | ((p[1] & 0x3F) << 12) |
                                 ((p[2] & 0x3F) << 6) | (p[3] & 0x3F));
}

void append_valid(std::string& out, std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // Printable ASCII other than the quote and the backslash goes through as a run.
        const unsigned char* run = p;
        while (p < end && *p >= 0x20 && *p < 0x7F && *p != '"' && *p != '\\')
            ++p;
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (p == end)
            break;
        const unsigned char c = *p;
        if (const char* escape = short_escape(c)) {
            out.append(escape);
            ++p;
            continue;
        }
        if (c < 0x80) {
            append_code_point_escape(out, c);
            ++p;
            continue;
        }
        std::size_t length = 0;
        const char32_t cp = decode(p, &length);
        if (is_escaped_code_point(cp))
            append_code_point_escape(out, cp);
        else
            out.append(reinterpret_cast<const char*>(p), length);
        p += length;
    }
}

}  // namespace

std::string debug_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    while (!text.empty()) {
        // An empty valid prefix still makes progress, because the byte after it is escaped and
        // then removed.
        const std::size_t valid = valid_utf8_prefix(text);
        append_valid(out, text.substr(0, valid));
        text.remove_prefix(valid);
        if (!text.empty()) {
            append_byte_escape(out, static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace runner
