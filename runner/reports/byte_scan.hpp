// Finding the next byte that a text conversion must look at, eight bytes at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace runner {

// A set of bytes: every control byte below 0x20 plus the listed ones.
template <unsigned char... Extra>
struct ByteSet {
    static constexpr std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int b = 0; b < 0x20; ++b)
            t[b] = true;
        ((t[Extra] = true), ...);
        return t;
    }();

    static bool contains(unsigned char b) { return table[b]; }

    // Whether any byte of the word is in the set (exact, no false positives).
    static bool any_in(std::uint64_t word) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        // A byte below 0x20 borrows into its high bit; a byte equal to x becomes zero.
        std::uint64_t hit = (word - ones * 0x20) & ~word & highs;
        ((hit |= ((word ^ (ones * Extra)) - ones) & ~(word ^ (ones * Extra)) & highs), ...);
        return hit != 0;
    }

    // The first byte at or after p that is in the set, or end.
    static const char* find(const char* p, const char* end) {
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (any_in(word))
                break;
            p += 8;
        }
        while (p < end && !contains(static_cast<unsigned char>(*p)))
            ++p;
        return p;
    }
};

// How many bytes of the text equal b, eight at a time.
inline std::size_t count_byte(std::string_view text, char b) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t pairs = 0x00FF00FF00FF00FFULL;
    const std::uint64_t pattern = ones * static_cast<unsigned char>(b);
    const char* p = text.data();
    const char* const end = p + text.size();
    std::size_t count = 0;
    while (end - p >= 8) {
        // Up to 255 words add their matches per byte lane before a lane could overflow.
        std::uint64_t lanes = 0;
        for (int words = 0; words < 255 && end - p >= 8; ++words, p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t x = word ^ pattern;  // a zero byte where b was
            // 1 in each byte of x that is zero, exactly: no carry crosses bytes.
            lanes += (~(((x & lows) + lows) | x | lows)) >> 7;
        }
        const std::uint64_t sums = (lanes & pairs) + ((lanes >> 8) & pairs);
        count += static_cast<std::size_t>((sums * 0x0001000100010001ULL) >> 48);
    }
    for (; p != end; ++p)
        count += *p == b ? 1 : 0;
    return count;
}

// Scans text for the bytes of Set. At each, special(pending, p, end) is given the
// bytes since the last replacement: it returns 0 to keep the byte like any other, or
// writes the pending bytes and a replacement and returns the number of bytes replaced.
// Returns the bytes after the last replacement.
template <class Set, class Special>
std::string_view replace_specials(std::string_view text, Special&& special) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* run = p;
    while ((p = Set::find(p, end)) != end) {
        const std::size_t length =
            special(std::string_view(run, static_cast<std::size_t>(p - run)), p, end);
        if (length == 0) {
            ++p;
        } else {
            p += length;
            run = p;
        }
    }
    return {run, static_cast<std::size_t>(end - run)};
}

}  // namespace runner
