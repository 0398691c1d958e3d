// Number and time texts shared by the console reports and the log file.
#pragma once

#include <chrono>
#include <string>

#include <runner/core/test_types.hpp>

namespace runner {

// 1005.3 -> "1,005.30"; 0.25 -> "0.25".
std::string thousands_grouped(double nanoseconds);
// "{median:>14} ns/iter (+/- {spread})" and " = {n} MB/s" when the throughput is not 0.
std::string bench_figures(const BenchSamples& samples);
// Whole seconds plus nanoseconds / 1e9, with `digits` digits after the point.
std::string seconds_text(std::chrono::nanoseconds duration, int digits);
// The value with `digits` digits after the point: (0.5, 2) -> "0.50".
std::string fixed_decimal(double value, int digits);

}  // namespace runner
