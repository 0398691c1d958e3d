/*
 * Implements the shared decimal rule and its messages. The reasons are fixed strings that refusals
 * and panics quote word for word.
 */
#include <runner/cli/number_rule.hpp>

#include <limits>

namespace runner {

std::string_view number_error_reason(NumberError error) {
    switch (error) {
        case NumberError::empty:
            return "cannot parse integer from empty string";
        case NumberError::invalid_digit:
            return "invalid digit found in string";
        case NumberError::too_large:
            return "number too large to fit in target type";
    }
    // The three listed errors never reach this line; any other value gets the invalid-digit text.
    return "invalid digit found in string";
}

std::variant<std::uint64_t, NumberError> parse_u64(std::string_view text) {
    if (text.empty())
        return NumberError::empty;
    if (text.front() == '+')
        text.remove_prefix(1);
    // A lone "+" counts as an invalid digit, not as empty.
    if (text.empty())
        return NumberError::invalid_digit;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return NumberError::invalid_digit;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Overflow is checked before multiplying. With value 1844674407370955161, digit 5 passes
        // and gives exactly the maximum. Digit 6 meets the bound (max-6)/10 = 1844674407370955160
        // and returns too_large.
        if (value > (max - digit) / 10)
            return NumberError::too_large;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace runner
