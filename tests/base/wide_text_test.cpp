// The Windows half's conversions between UTF-16 and UTF-8 are plain code; they are
// checked here, where units above 0xFFFF never occur in the inputs.
#include <gtest/gtest.h>

#include <string>

#include "../../runner/base/windows/wide_text.hpp"

using runner::windows::to_utf16;
using runner::windows::to_utf8;

namespace {

// One case: a label for failure output and the same text in both encodings.
struct Pair {
    const char* what;
    std::wstring wide;
    std::string utf8;
};

}  // namespace

// Every pair is checked in both directions. A lone surrogate must come out as the listed bytes and
// go back to the same single unit, and a low unit before a high one stays two lone units instead
// of joining into a pair.
TEST(WideText, ConvertsBothWaysAndKeepsLoneSurrogatesAsInvalidUtf8) {
    const Pair pairs[] = {
        {"ascii", L"abc", "abc"},
        {"two bytes", {0x00FC}, "\xC3\xBC"},
        {"three bytes", {0x6D4B}, "\xE6\xB5\x8B"},
        {"a surrogate pair is one code point", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"a lone high surrogate",
         {L'a', 0xD800, L'b'},
         "a\xED\xA0\x80"
         "b"},
        {"a lone low surrogate", {0xDC00}, "\xED\xB0\x80"},
        {"a high surrogate at the end", {L'x', 0xDBFF}, "x\xED\xAF\xBF"},
        {"a low before a high is two lone ones", {0xDC00, 0xD800}, "\xED\xB0\x80\xED\xA0\x80"},
        {"empty", L"", ""},
    };
    for (const Pair& pair : pairs) {
        EXPECT_EQ(to_utf8(pair.wide), pair.utf8) << pair.what;
        EXPECT_EQ(to_utf16(pair.utf8), pair.wide) << pair.what;
    }
}

TEST(WideText, EveryUnitAndPairSurvivesTheRoundTrip) {
    // All 65536 single units, lone surrogates included, must survive UTF-16 to UTF-8 and back
    // unchanged.
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        const std::wstring one(1, static_cast<wchar_t>(unit));
        ASSERT_EQ(to_utf16(to_utf8(one)), one) << unit;
    }
    // A step of 0x3F takes 17 high units (0xD800 to 0xDBF0) and 17 low units (0xDC00 to 0xDFF0).
    // That is 289 valid pairs, a sample of the range, not every pair.
    for (unsigned high = 0xD800; high <= 0xDBFF; high += 0x3F)
        for (unsigned low = 0xDC00; low <= 0xDFFF; low += 0x3F) {
            const std::wstring pair{static_cast<wchar_t>(high), static_cast<wchar_t>(low)};
            ASSERT_EQ(to_utf16(to_utf8(pair)), pair) << high << ' ' << low;
        }
}

// Only the UTF-8 to UTF-16 direction is checked here. Each bad input gives the listed number of
// 0xFFFD units, and a valid byte after them is kept.
TEST(WideText, BytesThatAreNoUtf8BecomeReplacementCharacters) {
    const Pair cases[] = {
        {"a stray continuation byte",
         {0xFFFD, L'a'},
         "\x80"
         "a"},
        {"an invalid lead byte", {0xFFFD}, "\xFF"},
        {"an overlong two-byte form", {0xFFFD, 0xFFFD}, "\xC0\xAF"},
        {"an overlong three-byte form", {0xFFFD, 0xFFFD, 0xFFFD}, "\xE0\x80\xAF"},
        {"a cut sequence",
         {0xFFFD, 0xFFFD, L'z'},
         "\xE6\xB5"
         "z"},
        {"beyond U+10FFFF", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, "\xF4\x90\x80\x80"},
    };
    for (const Pair& c : cases)
        EXPECT_EQ(to_utf16(c.utf8), c.wide) << c.what;
}
