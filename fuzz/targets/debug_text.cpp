// Renders arbitrary bytes as a debug text and reads the rendering back: it is quoted,
// valid UTF-8 with no control characters, leaves no escaped code point unescaped,
// and decodes to exactly the original bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include <runner/base/debug_text.hpp>
#include <runner/base/escaped_chars.hpp>
#include "support/fuzz_input.hpp"
#include "support/utf8_reference.hpp"

namespace {

// Maps a lowercase hex digit to 0–15 and anything else to -1, so callers reject uppercase digits
// as well as non-digits; for example 'c' gives 12 and 'C' gives -1.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;  // the rendering uses lowercase digits only
}

// Decodes the body of a rendering (without its quotes); checks each escape's form.
std::string decode(std::string_view body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        fuzz::check(c != '"', "a quote inside the rendering is escaped");
        if (c != '\\') {
            // Reading the whole UTF-8 sequence lets the escape check see its code point rather
            // than single bytes, and the copy keeps those bytes unchanged.
            const fuzz::utf8::Step step = fuzz::utf8::decode_at(body, i);
            fuzz::check(!runner::is_escaped_code_point(step.cp),
                        "what shows as it is needs no escape");
            out.append(body.substr(i, step.length));
            // The loop's own ++i adds the last step, so i lands just past the sequence; a
            // three-byte sequence at 4 leaves i at 6, then 7.
            i += step.length - 1;
            continue;
        }
        // Without this, a trailing backslash would make body[++i] read past the end.
        fuzz::check(i + 1 < body.size(), "an escape is complete");
        // i now sits on the escape letter, and each case leaves i on the last byte it consumed.
        const char kind = body[++i];
        switch (kind) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case '0':
                out.push_back('\0');
                break;
            // For "\x7f" the digits give high 7 and low 15, so the byte is 127, and i moves onto
            // the 'f'.
            case 'x': {
                fuzz::check(i + 2 < body.size(), "a byte escape has two digits");
                const int high = hex_value(body[i + 1]);
                const int low = hex_value(body[i + 2]);
                fuzz::check(high >= 0 && low >= 0, "a byte escape has two hex digits");
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                break;
            }
            case 'u': {
                fuzz::check(i + 1 < body.size() && body[i + 1] == '{', "\\u is followed by {");
                const std::size_t close = body.find('}', i + 2);
                // close - i - 2 counts the digits: with 'u' at i, '{' at i+1 and "85" at i+2 and
                // i+3, close is i+4 and the count is 2.
                fuzz::check(close != std::string_view::npos && close > i + 2 && close - i - 2 <= 6,
                            "\\u{} holds one to six digits");
                char32_t cp = 0;
                for (std::size_t j = i + 2; j < close; ++j) {
                    const int digit = hex_value(body[j]);
                    fuzz::check(digit >= 0, "\\u{} holds hex digits");
                    cp = cp * 16 + static_cast<char32_t>(digit);
                }
                fuzz::check(close - i - 2 == 1 || body[i + 2] != '0', "no leading zeros");
                fuzz::check(runner::is_escaped_code_point(cp), "only escaped code points use \\u");
                // The code point goes back as its UTF-8 bytes, so it is compared with the input in
                // the same form the input used.
                fuzz::utf8::append(out, cp);
                i = close;
                break;
            }
            default:
                fuzz::check(false, "a known escape");
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const std::string rendered = runner::debug_text(text);
    fuzz::check(rendered.size() >= 2 && rendered.front() == '"' && rendered.back() == '"',
                "the rendering is quoted");
    fuzz::check(fuzz::utf8::is_valid(rendered), "the rendering is valid UTF-8");
    // Bytes are read as unsigned, so the bytes of multi-byte sequences (0x80 and up) pass; only
    // 0x00–0x1F and 0x7F fail.
    for (unsigned char c : rendered)
        fuzz::check(c >= 0x20 && c != 0x7F, "no control characters in the rendering");
    // The two quotes checked above are stripped, so decode sees only what lies between them.
    const std::string_view body(rendered.data() + 1, rendered.size() - 2);
    // Equality with the raw input shows the rendering loses no byte, including invalid UTF-8 and
    // NUL.
    fuzz::check(decode(body) == text, "the rendering decodes to the input");
    return 0;
}
