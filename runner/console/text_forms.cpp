/*
 * Formats numbers for reports: fixed decimals, seconds from nanoseconds, and benchmark figures
 * with commas between groups of three digits. append_grouped walks the value from billions down to
 * units. Every group after the first one written is zero-padded, and the last group carries two
 * decimals and is padded to width 6.
 */
#include "console/text_forms.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace runner {
namespace {

// Appends value with `digits` digits after the point, zero-padded after any sign to
// `width` characters.
void append_fixed(std::string& out, double value, int digits, std::size_t width) {
    char buf[400];  // enough for any double in fixed notation with a few digits
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
    const char* begin = buf;
    if (ec != std::errc{}) {
        // Only a value beyond the buffer gets here; scientific notation still reads right.
        const auto sci =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits);
        out.append(buf, static_cast<std::size_t>(sci.ptr - buf));
        return;
    }
    std::size_t len = static_cast<std::size_t>(end - begin);
    // Zero padding applies only to finite values, and the sign stays ahead of the zeros: with
    // width 6, -1.5 becomes "-1.50", then "-01.50".
    if (len < width && std::isfinite(value)) {
        if (*begin == '-') {
            out.push_back('-');
            ++begin;
            --width;
            --len;
        }
        out.append(width - len, '0');
    }
    out.append(begin, static_cast<std::size_t>(end - begin));
}

void append_unsigned(std::string& out, std::uint64_t value, std::size_t width) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    const auto len = static_cast<std::size_t>(end - buf);
    if (len < width)
        out.append(width - len, '0');
    out.append(buf, len);
}

// The value with its fraction dropped; negative values and NaN give 0, values past
// the range give the largest one.
std::uint64_t saturating_unsigned(double value) {
    // Written as !(value > 0) so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0))
        return 0;
    // This is 2 to the 64th; a double at or above it does not fit.
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

void append_grouped(std::string& out, double n) {
    bool written = false;
    std::uint64_t base = 1'000'000'000;
    for (int p = 9; p >= 0; p -= 3, base /= 1000) {
        const auto base_f = static_cast<double>(base);
        // Groups start at the first nonzero one, and the units are always written. For example,
        // 1234567.891 gives "1,", then "234,", then "567.89"; 12.5 gives just "12.50".
        if (p == 0 || written || n / base_f >= 1) {
            if (p > 0) {
                append_unsigned(out, saturating_unsigned(n) / base, written ? 3 : 0);
                out.push_back(',');
            } else {
                // Width 6 keeps three integer digits after a group, so 5.5 following a group
                // becomes "005.50".
                append_fixed(out, n, 2, written ? 6 : 0);
            }
            written = true;
        }
        n = std::fmod(n, base_f);
    }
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
    std::string median = thousands_grouped(samples.median);
    std::string out;
    out.reserve(64);
    // The median is right-aligned in 14 characters; a longer median is written whole.
    if (median.size() < median_width)
        out.append(median_width - median.size(), ' ');
    out.append(median);
    out.append(" ns/iter (+/- ");
    append_grouped(out, samples.spread());
    out.push_back(')');
    // A zero throughput is treated as none, and the MB/s part is left out.
    if (samples.mb_per_second != 0) {
        out.append(" = ");
        append_unsigned(out, samples.mb_per_second, 0);
        out.append(" MB/s");
    }
    return out;
}

std::string seconds_text(std::chrono::nanoseconds duration, int digits) {
    // Whole seconds and the nanosecond remainder are converted separately, so a large count keeps
    // its fraction instead of losing it in one large double.
    const auto count = duration.count();
    const double seconds = static_cast<double>(count / 1'000'000'000) +
                           static_cast<double>(count % 1'000'000'000) / 1e9;
    return fixed_decimal(seconds, digits);
}

std::string fixed_decimal(double value, int digits) {
    std::string out;
    out.reserve(24);
    append_fixed(out, value, digits, 0);
    return out;
}

}  // namespace runner
