#include <runner/core/text_forms.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>
#include <string_view>

namespace runner {
namespace {

// Holds any double in fixed notation with a few decimals.
constexpr std::size_t fixed_buffer_size = 400;

// The value with `digits` digits after the point, in buf.
std::string_view fixed_chars(std::span<char> buf, double value, int digits) {
    auto result =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, digits);
    if (result.ec != std::errc{}) {
        // Only a value too long for the buffer gets here; scientific notation still reads right.
        result = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                               std::chars_format::scientific, digits);
    }
    return {buf.data(), static_cast<std::size_t>(result.ptr - buf.data())};
}

void append_unsigned(std::string& out, std::uint64_t value) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, static_cast<std::size_t>(end - buf));
}

// Groups the whole digits of the value rounded to hundredths. Rounding the whole value
// first lets a carry reach the groups: 1999.999 reads "2,000.00".
void append_grouped(std::string& out, double n) {
    char buf[fixed_buffer_size];
    const std::string_view fixed = fixed_chars(buf, n, 2);
    const std::size_t sign = fixed.starts_with('-') ? 1 : 0;
    const std::size_t whole_end =
        std::min(fixed.find_first_not_of("0123456789", sign), fixed.size());
    const std::size_t whole_digits = whole_end - sign;
    out.reserve(out.size() + fixed.size() + whole_digits / 3);
    out.append(fixed.substr(0, sign));
    std::size_t group = whole_digits % 3 == 0 ? 3 : whole_digits % 3;
    for (std::size_t i = sign; i < whole_end; i += group, group = 3) {
        if (i != sign)
            out.push_back(',');
        out.append(fixed.substr(i, group));
    }
    out.append(fixed.substr(whole_end));
}

}  // namespace

std::string thousands_grouped(double nanoseconds) {
    std::string out;
    out.reserve(32);
    append_grouped(out, nanoseconds);
    return out;
}

std::string bench_figures(const BenchSamples& samples) {
    constexpr std::size_t median_width = 14;
    const std::string median = thousands_grouped(samples.median);
    std::string out;
    out.reserve(64);
    if (median.size() < median_width)
        out.append(median_width - median.size(), ' ');
    out.append(median);
    out.append(" ns/iter (+/- ");
    append_grouped(out, samples.spread());
    out.push_back(')');
    if (samples.mb_per_second != 0) {
        out.append(" = ");
        append_unsigned(out, samples.mb_per_second);
        out.append(" MB/s");
    }
    return out;
}

std::string seconds_text(std::chrono::nanoseconds duration, int digits) {
    const std::int64_t whole = duration.count() / 1'000'000'000;
    const std::int64_t nanos = duration.count() % 1'000'000'000;
    const double seconds = static_cast<double>(whole) + static_cast<double>(nanos) / 1e9;
    return fixed_decimal(seconds, digits);
}

std::string fixed_decimal(double value, int digits) {
    char buf[fixed_buffer_size];
    return std::string(fixed_chars(buf, value, digits));
}

}  // namespace runner
