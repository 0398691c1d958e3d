/*
 * Formats numbers for the machine-readable reports. append_number takes the shortest round-trip
 * scientific text from std::to_chars and lays its digits out around the decimal point, and
 * number_text wraps it for a fresh string. append_count writes unsigned decimals, and seconds_of
 * turns a duration into a double number of seconds.
 */
#include <runner/reports/number_form.hpp>

#include <charconv>
#include <cmath>
#include <string_view>

namespace runner {

void append_number(std::string& out, double value) {
    // The shortest round-trip digits come as d.ddde±x; they are laid out positionally
    // here, since the fixed form gives the exact value of large doubles, not the shortest.
    char buf[32];
    // 32 bytes hold the longest scientific form of a double, such as -1.2345678901234567e-308 at
    // 24 characters.
    const auto [ptr, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, ec == std::errc{} ? static_cast<std::size_t>(ptr - buf) : 0);
    if (!std::isfinite(value)) {
        out.append(sci);
        return;
    }
    // The sign goes out first and is stripped, so the digit and exponent parsing below sees only
    // the magnitude.
    if (sci.front() == '-') {
        out.push_back('-');
        sci.remove_prefix(1);
    }
    const std::size_t e_pos = sci.find('e');
    int exponent = 0;
    const char* exponent_text = sci.data() + e_pos + 1;
    // from_chars does not accept a leading plus for an int, so it is skipped. "1e-07" gives -7 and
    // "1.5e+02" gives 2.
    if (*exponent_text == '+')
        ++exponent_text;
    std::from_chars(exponent_text, sci.data() + sci.size(), exponent);
    char digits[20];
    std::size_t count = 0;
    // The mantissa's digits without the point, at most 17 for a shortest round-trip double.
    for (const char c : sci.substr(0, e_pos)) {
        if (c != '.')
            digits[count++] = c;
    }
    const long point = exponent + 1L;  // digits before the decimal point
    const auto n = static_cast<long>(count);
    // 1e-07 has point -6, so "0." is followed by six zeros and then "1", which gives 0.0000001.
    if (point <= 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-point), '0');
        out.append(digits, count);
    } else if (point >= n) {
        out.append(digits, count);
        out.append(static_cast<std::size_t>(point - n), '0');
    } else {
        // 1.2345e+03 has point 4 and five digits, which gives "1234", "." and "5".
        out.append(digits, static_cast<std::size_t>(point));
        out.push_back('.');
        out.append(digits + point, static_cast<std::size_t>(n - point));
    }
}

std::string number_text(double value) {
    std::string out;
    append_number(out, value);
    return out;
}

void append_count(std::string& out, std::uint64_t value) {
    char buf[20];
    // 20 bytes fit the largest uint64 value, which has 20 decimal digits.
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

double seconds_of(std::chrono::nanoseconds duration) {
    // The whole seconds and the leftover nanoseconds are converted separately. Dividing the full
    // nanosecond count by 1e9 would first round a count beyond 2^53 when it becomes a double.
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const auto nanos = duration - whole;
    return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
}

}  // namespace runner
