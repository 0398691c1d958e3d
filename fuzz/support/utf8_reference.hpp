// A reference UTF-8 codec for checking the runner's, derived differently: a sequence
// is read by its bit pattern, and a prefix counts as the start of a character when some
// valid code point's encoding begins with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz::utf8 {

inline constexpr std::string_view replacement = "\xEF\xBF\xBD";

inline void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// One step of decoding: a character, or a maximal subpart of an ill-formed sequence
// (the longest prefix of some valid encoding, at least one byte).
struct Step {
    bool valid = false;
    char32_t cp = 0;
    std::size_t length = 1;
};

namespace detail {

// The code points that an encoding of `length` bytes may carry.
inline bool range_meets_valid(std::size_t length, char32_t low, char32_t high) {
    const auto meets = [&](char32_t a, char32_t b) { return low <= b && high >= a; };
    switch (length) {
        case 2:
            return meets(0x80, 0x7FF);
        case 3:
            return meets(0x800, 0xD7FF) || meets(0xE000, 0xFFFF);
        default:
            return meets(0x10000, 0x10FFFF);
    }
}

}  // namespace detail

inline Step decode_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {true, lead, 1};
    std::size_t length = 0;
    char32_t bits = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        bits = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        bits = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        bits = lead & 0x07;
    } else {
        return {};
    }
    // Each accepted prefix narrows the code points to [bits << free, ... | all ones].
    std::size_t taken = 0;
    for (std::size_t i = 1; i <= length; ++i) {
        const std::size_t free_bits = 6 * (length - i);
        const char32_t low = bits << free_bits;
        const char32_t high = low | ((char32_t{1} << free_bits) - 1);
        if (!detail::range_meets_valid(length, low, high))
            break;
        taken = i;
        if (i == length || at + i >= text.size() || (byte(i) & 0xC0) != 0x80)
            break;
        bits = (bits << 6) | (byte(i) & 0x3F);
    }
    if (taken == length)
        return {true, bits, length};
    return {false, 0, taken == 0 ? 1 : taken};
}

inline bool is_valid(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Step step = decode_at(text, at);
        if (!step.valid)
            return false;
        at += step.length;
    }
    return true;
}

// The text with each maximal subpart of an ill-formed sequence replaced by U+FFFD.
inline std::string lossy(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const Step step = decode_at(text, at);
        if (step.valid)
            out.append(text.substr(at, step.length));
        else
            out.append(replacement);
        at += step.length;
    }
    return out;
}

}  // namespace fuzz::utf8
