// Thousands grouping and bench figures: well-formed groups whose digits are exactly the
// value correctly rounded to hundredths, as the C library prints it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include <runner/core/text_forms.hpp>
#include "support/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double values[2] = {0, 0};
    // Exactly two doubles are needed, one grouped and one the bench maximum; any other size is
    // skipped.
    if (size != sizeof values)
        return 0;
    std::memcpy(values, data, sizeof values);
    const double n = values[0];
    // NaN and infinity have no grouped decimal form to match, so either value being non-finite
    // skips the input.
    if (!std::isfinite(n) || !std::isfinite(values[1]))
        return 0;

    const std::string text = runner::thousands_grouped(n);
    // An optional minus, a leading group of one to three digits, then groups of three after commas
    // and exactly two decimals, e.g. "-1,234,567.89".
    static const std::regex grouped(R"(-?\d{1,3}(,\d{3})*\.\d\d)");
    fuzz::check(std::regex_match(text, grouped), "not grouped digits with two decimals");
    std::string digits;
    for (const char c : text) {
        if (c != ',')
            digits.push_back(c);
    }
    const double back = std::strtod(digits.c_str(), nullptr);
    // Allows half a hundredth from rounding, plus a relative margin for large magnitudes, where
    // strtod's result is itself rounded.
    fuzz::check(std::fabs(back - n) <= 0.005 + std::fabs(n) * 1e-15, "does not read back");
    // Large enough for any finite double under "%.2f": at most 309 integer digits, a sign and
    // ".00".
    char rounded[400];
    std::snprintf(rounded, sizeof rounded, "%.2f", n);
    fuzz::check(digits == rounded, "not the value rounded to hundredths");

    runner::BenchSamples samples;
    samples.median = std::fabs(n);
    samples.min = 0;
    samples.max = std::fabs(values[1]);
    // The throughput comes from the first byte, so inputs whose first byte is zero must show no
    // MB/s field.
    samples.mb_per_second = static_cast<std::uint64_t>(data[0]);
    const std::string figures = runner::bench_figures(samples);
    const std::string median = runner::thousands_grouped(samples.median);
    fuzz::check(figures.size() >= 14, "median field narrower than 14");
    // The median field is right-aligned: its text starts at the first character that is not
    // padding.
    fuzz::check(figures.find(median + " ns/iter (+/- " + runner::thousands_grouped(samples.max) +
                             ")") == figures.find_first_not_of(' '),
                "figures out of place");
    fuzz::check((figures.find(" MB/s") != std::string::npos) == (samples.mb_per_second != 0),
                "throughput shown when not measured or missing");
    return 0;
}
