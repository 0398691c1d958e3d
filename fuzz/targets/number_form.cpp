// The number form of the reports, for the eight input bytes taken as a double: a JSON
// number written positionally, that reads back as the same double, with no digit
// that could be left out (no shorter decimal reads back as it) and no trailing zero
// after a point; infinities as "inf" and "-inf", NaN as "nan" after the sign of its
// bits (the reports never write either: times are finite). The remaining bytes,
// if eight more, are a count that must come out as plain decimal digits.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <runner/reports/number_form.hpp>
#include "support/fuzz_input.hpp"
#include "support/json_reader.hpp"

namespace {

// The significant digits of a positional form, without sign, point or leading zeros.
std::string significant_digits(const std::string& text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0'))
            digits.push_back(c);
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return digits;
}

// Whether some decimal of `count` significant digits reads back as value. The nearest
// such decimal and its two neighbours cover both sides of the value.
bool fits_in_digits(double value, int count) {
    char nearest[64];
    std::snprintf(nearest, sizeof nearest, "%.*e", count - 1, std::fabs(value));
    char* exponent_at = std::strchr(nearest, 'e');
    std::string mantissa;
    for (const char* p = nearest; p < exponent_at; ++p) {
        if (*p != '.')
            mantissa.push_back(*p);
    }
    const long exponent = std::strtol(exponent_at + 1, nullptr, 10) - (count - 1);
    const std::uint64_t middle = std::strtoull(mantissa.c_str(), nullptr, 10);
    for (const std::uint64_t candidate : {middle - 1, middle, middle + 1}) {
        char text[64];
        std::snprintf(text, sizeof text, "%" PRIu64 "e%ld", candidate, exponent);
        if (std::strtod(text, nullptr) == std::fabs(value))
            return true;
    }
    return false;
}

void check_finite(double value) {
    const std::string text = runner::number_text(value);
    const auto parsed = fuzz::JsonReader::parse(text);
    fuzz::check(parsed && parsed->kind == fuzz::JsonValue::Kind::number, "not a JSON number");
    fuzz::check(text.find_first_of("eE") == std::string::npos, "not positional");
    const double back = std::strtod(text.c_str(), nullptr);
    fuzz::check(back == value && std::signbit(back) == std::signbit(value), "does not read back");
    fuzz::check(text.find('.') == std::string::npos || (text.back() != '0' && text.back() != '.'),
                "trailing zero or point");
    const std::string digits = significant_digits(text);
    fuzz::check(digits.size() <= 17, "more digits than a double needs");
    fuzz::check(digits.size() <= 1 || !fits_in_digits(value, static_cast<int>(digits.size()) - 1),
                "not the shortest form");
    std::string appended = "x";
    runner::append_number(appended, value);
    fuzz::check(appended == "x" + text, "appending differs from the whole form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double value = 0;
    if (size < sizeof value)
        return 0;
    std::memcpy(&value, data, sizeof value);
    if (std::isnan(value))
        fuzz::check(runner::number_text(value) == (std::signbit(value) ? "-nan" : "nan"),
                    "NaN not written as nan");
    else if (std::isinf(value))
        fuzz::check(runner::number_text(value) == (value < 0 ? "-inf" : "inf"),
                    "infinity not written as inf");
    else
        check_finite(value);

    if (size >= 2 * sizeof(std::uint64_t)) {
        std::uint64_t count = 0;
        std::memcpy(&count, data + sizeof value, sizeof count);
        std::string text;
        runner::append_count(text, count);
        fuzz::check(text == std::to_string(count), "count not in plain decimal");
    }
    return 0;
}
