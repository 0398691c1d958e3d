/*
 * Checks the text forms used in reports. thousands_grouped rounds to two decimals before it groups
 * the whole digits, so a carry can add a group. bench_figures right-aligns the grouped median in a
 * fixed field, gives max minus min as the spread, and adds MB/s only when it is nonzero.
 * seconds_text and fixed_decimal round to the number of digits they are given.
 */
#include <runner/core/text_forms.hpp>

#include <gtest/gtest.h>

namespace runner {
namespace {

using std::chrono::nanoseconds;

// Rounding comes before grouping: 999.999 becomes 1000.00 and so gains a comma. The 2^64 × 10 row
// shows that whole digits beyond the 64-bit integer range are still written out and grouped.
TEST(ThousandsGrouped, GroupsWholeDigitsAndKeepsTwoDecimals) {
    const struct {
        double n;
        const char* text;
    } cases[] = {
        {0, "0.00"},
        {0.25, "0.25"},
        {999.5, "999.50"},
        {1000, "1,000.00"},
        {1005.3, "1,005.30"},
        {1000000, "1,000,000.00"},
        {1007045.5, "1,007,045.50"},
        {12003004005.75, "12,003,004,005.75"},
        {999.999, "1,000.00"},  // rounding carries into the groups
        {1999.996, "2,000.00"},
        {999999.999, "1,000,000.00"},
        {18446744073709551616.0 * 10, "184,467,440,737,095,516,160.00"},
        {-1234.5, "-1,234.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thousands_grouped(c.n), c.text) << c.n;
}

// The median field is 14 characters wide: "1,005.30" gets six spaces and "0.25" gets ten. The
// figure after "+/-" is max minus min, here 1012.25 - 1000 = 12.25.
TEST(BenchFigures, RightAlignsTheMedianAndAddsThroughputOnlyWhenMeasured) {
    BenchSamples samples{
        .median = 1005.3, .min = 1000, .max = 1012.25, .sum = 0, .mb_per_second = 0};
    EXPECT_EQ(bench_figures(samples), "      1,005.30 ns/iter (+/- 12.25)");
    // A nonzero throughput appends " = 120 MB/s", while zero leaves it out.
    samples.mb_per_second = 120;
    EXPECT_EQ(bench_figures(samples), "      1,005.30 ns/iter (+/- 12.25) = 120 MB/s");

    const BenchSamples tiny{.median = 0.25, .min = 0.25, .max = 0.25, .sum = 0, .mb_per_second = 0};
    EXPECT_EQ(bench_figures(tiny), "          0.25 ns/iter (+/- 0.00)");

    // A median wider than the field is not cut.
    const BenchSamples huge{
        .median = 123456789012.5, .min = 0, .max = 1e6, .sum = 0, .mb_per_second = 0};
    EXPECT_EQ(bench_figures(huge), "123,456,789,012.50 ns/iter (+/- 1,000,000.00)");
}

// 13,499,999 ns is 0.013499999 s and rounds down to 0.013. 3,599,995,000,001 ns rounds up at two
// digits, and the carry reaches the whole seconds, giving 3600.00.
TEST(SecondsText, AddsWholeSecondsAndNanosecondsWithTheGivenDigits) {
    EXPECT_EQ(seconds_text(nanoseconds(0), 2), "0.00");
    EXPECT_EQ(seconds_text(nanoseconds(420'000'000), 2), "0.42");
    EXPECT_EQ(seconds_text(nanoseconds(4'000'000), 3), "0.004");
    EXPECT_EQ(seconds_text(nanoseconds(13'499'999), 3), "0.013");
    EXPECT_EQ(seconds_text(nanoseconds(61'017'000'000), 3), "61.017");
    EXPECT_EQ(seconds_text(nanoseconds(3'599'995'000'001), 2), "3600.00");
}

TEST(FixedDecimal, RoundsToTheDigitsAsked) {
    EXPECT_EQ(fixed_decimal(0.5, 2), "0.50");
    EXPECT_EQ(fixed_decimal(12.3456, 2), "12.35");
    EXPECT_EQ(fixed_decimal(7, 0), "7");
}

}  // namespace
}  // namespace runner
