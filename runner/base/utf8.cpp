/*
 * Checks UTF-8 and repairs it for display. skip_ascii passes plain ASCII eight bytes at a time,
 * and sequence_length checks one multi-byte sequence against the ranges its lead byte allows.
 * valid_utf8_prefix stops at the first failure, while append_utf8_lossy puts one U+FFFD in place
 * of each failing stretch and goes on. append_utf8 encodes a single code point.
 */
#include <runner/base/utf8.hpp>

#include <cstdint>
#include <cstring>

namespace runner {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the valid sequence starting at p (p < end and *p >= 0x80), or 0 when the
// sequence is invalid; then *bad is the length of the maximal invalid subsequence.
std::size_t sequence_length(const unsigned char* p, const unsigned char* end, std::size_t* bad) {
    const unsigned char b0 = p[0];
    std::size_t need = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // C0, C1 and F5 up can only lead overlong or out-of-range forms, so they take the invalid
    // branch with one bad byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        // E0 needs A0..BF next, which excludes overlong forms; ED needs 80..9F, which excludes the
        // surrogates.
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        // F0 needs 90..BF, which excludes overlong forms; F4 needs 80..8F, which stops at
        // U+10FFFF.
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        *bad = 1;
        return 0;
    }
    std::size_t i = 1;
    for (; i <= need; ++i) {
        // The input ends mid-sequence: the i bytes seen so far are the invalid stretch.
        if (p + i >= end) {
            *bad = i;
            return 0;
        }
        const unsigned char b = p[i];
        const unsigned char min = i == 1 ? lo : 0x80;
        const unsigned char max = i == 1 ? hi : 0xBF;
        // Only the bytes before the failing one count as bad, so the failing byte is read again as
        // a new start: E2 82 41 gives bad = 2, then 41 is kept as ASCII.
        if (b < min || b > max) {
            *bad = i;
            return 0;
        }
    }
    return need + 1;
}

// Skips ASCII eight bytes at a time.
const unsigned char* skip_ascii(const unsigned char* p, const unsigned char* end) {
    while (end - p >= 8) {
        std::uint64_t word;
        // memcpy reads an unaligned word; any set high bit means a non-ASCII byte among the eight.
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL)
            break;
        p += 8;
    }
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

}  // namespace

std::size_t valid_utf8_prefix(std::string_view bytes) {
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = begin + bytes.size();
    const unsigned char* p = begin;
    while (true) {
        p = skip_ascii(p, end);
        if (p == end)
            return bytes.size();
        std::size_t bad = 0;
        const std::size_t n = sequence_length(p, end, &bad);
        if (n == 0)
            return static_cast<std::size_t>(p - begin);
        p += n;
    }
}

bool is_valid_utf8(std::string_view bytes) {
    return valid_utf8_prefix(bytes) == bytes.size();
}

void append_utf8_lossy(std::string& out, std::string_view bytes) {
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = begin + bytes.size();
    const unsigned char* run = begin;  // start of the pending valid run
    const unsigned char* p = begin;
    while (true) {
        p = skip_ascii(p, end);
        if (p == end)
            break;
        std::size_t bad = 0;
        const std::size_t n = sequence_length(p, end, &bad);
        if (n != 0) {
            p += n;
            continue;
        }
        // Writes the valid bytes gathered since the last repair, then one U+FFFD: a, FF, b becomes
        // a, U+FFFD, b.
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        out.append(replacement);
        p += bad;
        run = p;
    }
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(end - run));
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    // A reserve only; each lone bad byte grows the output by two.
    out.reserve(bytes.size());
    append_utf8_lossy(out, bytes);
    return out;
}

void append_utf8(std::string& out, char32_t cp) {
    // Lead bits 110, 1110 or 11110 give the length, and each continuation byte carries six bits:
    // U+20AC becomes E2 82 AC.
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

}  // namespace runner
