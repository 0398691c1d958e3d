/*
 * Renders values as text for failure reports. Numbers go through std::to_chars, characters are
 * quoted and escaped, and strings of each width are converted to UTF-8 and passed to debug_text.
 * Pointers and bytes print in hex, duration ratios as unit suffixes, and values with no printer as
 * a placeholder. Each function appends to the caller's string, and elide_middle shortens a
 * finished rendering longer than max_value_text.
 */
#include <runner/base/value_text.hpp>

#include <charconv>
#include <cstdint>
#include <sstream>

#include <runner/base/utf8.hpp>

namespace runner::value_text_detail {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

template <typename Number>
void append_number(std::string& out, Number value) {
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

bool is_utf8_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

void append_bool(std::string& out, bool value) {
    out.append(value ? "true" : "false");
}

void append_signed(std::string& out, long long value) {
    append_number(out, value);
}

void append_unsigned(std::string& out, unsigned long long value) {
    append_number(out, value);
}

// With no precision, to_chars gives the shortest text that reads back exactly.
void append_float(std::string& out, float value) {
    append_number(out, value);
}

void append_float(std::string& out, double value) {
    append_number(out, value);
}

void append_float(std::string& out, long double value) {
    append_number(out, value);
}

void append_char(std::string& out, char32_t code_point) {
    if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        // Not a character: shown by its number, as debug_text shows what does not show.
        out.append("'\\u{");
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof digits,
                                          static_cast<std::uint32_t>(code_point), 16);
        out.append(digits, result.ptr).append("}'");
        return;
    }
    std::string utf8;
    append_utf8(utf8, code_point);
    // The text's rendering, with the quotes of a character: a double quote needs no
    // backslash there, a single quote does.
    const std::string quoted = debug_text(utf8);
    // Drops the first and last byte of debug_text's result, taken as its double quotes.
    const std::string_view inner(quoted.data() + 1, quoted.size() - 2);
    out.push_back('\'');
    // A double quote, escaped as \" in text, prints as '"'; a single quote prints as '\''.
    if (inner == "\\\"")
        out.push_back('"');
    else if (inner == "'")
        out.append("\\'");
    else
        out.append(inner);
    out.push_back('\'');
}

void append_byte_char(std::string& out, char value) {
    const auto byte = static_cast<unsigned char>(value);
    // Only ASCII bytes are whole characters; 0xE9 prints as '\xe9'.
    if (byte < 0x80) {
        append_char(out, byte);
        return;
    }
    // A byte of a longer UTF-8 sequence, or of another encoding: not a character alone.
    out.append("'\\x");
    out.push_back(hex_digits[byte >> 4]);
    out.push_back(hex_digits[byte & 0xF]);
    out.push_back('\'');
}

void append_pointer(std::string& out, const void* pointer) {
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits,
                                      reinterpret_cast<std::uintptr_t>(pointer), 16);
    out.append("0x").append(digits, result.ptr);
}

void append_c_string(std::string& out, const char* text) {
    // A null pointer prints as the bare word nullptr, set apart from any text, which debug_text
    // renders.
    if (text == nullptr)
        out.append("nullptr");
    else
        append_text(out, text);
}

void append_text(std::string& out, std::string_view utf8) {
    out.append(debug_text(utf8));
}

void append_wide_text(std::string& out, const wchar_t* text, std::size_t size) {
    std::string utf8;
    // A two-byte wchar_t holds UTF-16 units that may pair up; a wider one holds whole code points.
    if constexpr (sizeof(wchar_t) == 2)
        append_utf16_as_utf8(utf8, text, size);
    else
        for (std::size_t i = 0; i < size; ++i)
            append_utf8(utf8, static_cast<char32_t>(text[i]));
    append_text(out, utf8);
}

void append_utf16_text(std::string& out, const char16_t* text, std::size_t size) {
    std::string utf8;
    append_utf16_as_utf8(utf8, text, size);
    append_text(out, utf8);
}

void append_utf32_text(std::string& out, const char32_t* text, std::size_t size) {
    std::string utf8;
    for (std::size_t i = 0; i < size; ++i)
        append_utf8(utf8, text[i]);
    append_text(out, utf8);
}

void append_byte_value(std::string& out, unsigned char value) {
    // Always two digits: 5 prints as 0x05.
    out.append("0x");
    out.push_back(hex_digits[value >> 4]);
    out.push_back(hex_digits[value & 0xF]);
}

void append_duration_suffix(std::string& out, long long num, long long den) {
    struct Unit {
        long long num, den;
        const char* suffix;
    };
    static constexpr Unit units[] = {
        {1, 1'000'000'000, "ns"}, {1, 1'000'000, "\xC2\xB5s"},
        {1, 1000, "ms"},          {1, 1, "s"},
        {60, 1, "min"},           {3600, 1, "h"},
        {86400, 1, "d"},
    };
    // Only an exact num/den match names a unit; otherwise the ratio itself is printed: 1/100 gives
    // [1/100]s and 120/1 gives [120]s.
    for (const Unit& unit : units)
        if (unit.num == num && unit.den == den) {
            out.append(unit.suffix);
            return;
        }
    out.push_back('[');
    append_number(out, num);
    if (den != 1) {
        out.push_back('/');
        append_number(out, den);
    }
    out.append("]s");
}

void append_placeholder(std::string& out, std::string_view type, std::size_t size) {
    out.append("<unprintable ").append(type).append(" of ");
    append_number(out, size);
    // For example <unprintable Point of 8 bytes>, with byte singular only for a size of 1.
    out.append(size == 1 ? " byte>" : " bytes>");
}

void append_streamed(std::string& out, void (*stream)(std::ostream&, const void*),
                     const void* value) {
    std::ostringstream text;
    // The caller's function streams into a local ostringstream, whose text is then moved out.
    stream(text, value);
    out.append(std::move(text).str());
}

std::string elide_middle(std::string text) {
    if (text.size() <= max_value_text)
        return text;
    // Cut on character boundaries, so that what is kept stays valid UTF-8.
    std::size_t head = max_value_text / 2;
    // text[head] is the first byte cut; if it continues a character, step back so that character
    // is cut whole.
    while (head > 0 && is_utf8_continuation(text[head]))
        --head;
    std::size_t tail = text.size() - max_value_text / 2;
    // text[tail] is the first byte kept; step past continuation bytes so the kept end starts on a
    // character.
    while (tail < text.size() && is_utf8_continuation(text[tail]))
        ++tail;
    std::string shown = text.substr(0, head);
    shown.append(" ... <");
    // Counts the bytes actually removed: with a limit of 10, a 30-byte ASCII text keeps 5 and 5
    // and reports 20 bytes elided.
    append_number(shown, tail - head);
    shown.append(" bytes elided> ... ");
    shown.append(text, tail, std::string::npos);
    return shown;
}

}  // namespace runner::value_text_detail
