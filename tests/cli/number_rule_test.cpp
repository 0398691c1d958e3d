/*
 * Checks parse_u64 and the fixed reason texts for its three errors. Accepted input is one optional
 * plus sign followed only by ASCII decimal digits, with leading zeros allowed, up to 2^64−1.
 * Anything else gives an error whose kind is that of the first problem met while reading left to
 * right.
 */
#include <runner/cli/number_rule.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>

namespace runner {
namespace {

// 18446744073709551615, the largest value that parses; one more overflows.
constexpr std::uint64_t max_u64 = std::numeric_limits<std::uint64_t>::max();

TEST(NumberRule, AcceptsOptionalPlusAndDecimalDigitsWithinSixtyFourBits) {
    const struct {
        std::string text;
        std::uint64_t value;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"+3", 3},
        {"007", 7},
        {"18446744073709551615", max_u64},
        {"+18446744073709551615", max_u64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_u64(c.text);
        // ASSERT keeps std::get from being reached when the variant holds the error.
        ASSERT_TRUE(std::holds_alternative<std::uint64_t>(parsed));
        EXPECT_EQ(std::get<std::uint64_t>(parsed), c.value);
    }
}

// A lone "+" counts as a bad digit, not as empty. Overflow can be found before a bad character:
// "99999999999999999999x" passes the maximum at its twentieth digit, so it gives too_large before
// the x is read. With the x first, invalid_digit wins.
TEST(NumberRule, RejectsWithTheReasonOfTheFirstProblem) {
    const struct {
        std::string text;
        NumberError error;
    } cases[] = {
        {"", NumberError::empty},
        {"+", NumberError::invalid_digit},
        {"-", NumberError::invalid_digit},
        {"-3", NumberError::invalid_digit},
        {"++3", NumberError::invalid_digit},
        {" 3", NumberError::invalid_digit},
        {"3 ", NumberError::invalid_digit},
        {"1e3", NumberError::invalid_digit},
        {"0x10", NumberError::invalid_digit},
        {"\xd9\xa3", NumberError::invalid_digit},  // a non-ASCII digit
        {"18446744073709551616", NumberError::too_large},
        {"99999999999999999999999", NumberError::too_large},
        {"99999999999999999999x", NumberError::too_large},
        {"x99999999999999999999", NumberError::invalid_digit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_u64(c.text);
        ASSERT_TRUE(std::holds_alternative<NumberError>(parsed));
        EXPECT_EQ(std::get<NumberError>(parsed), c.error);
    }
}

// The wording is checked exactly, including the lowercase start and the lack of a final full stop.
TEST(NumberRule, ReasonsAreTheFixedTexts) {
    EXPECT_EQ(number_error_reason(NumberError::empty), "cannot parse integer from empty string");
    EXPECT_EQ(number_error_reason(NumberError::invalid_digit), "invalid digit found in string");
    EXPECT_EQ(number_error_reason(NumberError::too_large),
              "number too large to fit in target type");
}

}  // namespace
}  // namespace runner
