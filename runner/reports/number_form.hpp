// The number form of the machine-readable reports: the shortest decimal that reads
// back as the same double, written positionally (never with an exponent).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace runner {

// 0 -> "0", 2 -> "2", 0.25 -> "0.25", 1e-7 -> "0.0000001", 1e23 -> "1" and 23 zeros.
// Infinities and NaN are written as "inf", "-inf" and "nan".
void append_number(std::string& out, double value);
std::string number_text(double value);

// Counts, line numbers and seeds: unsigned decimal, no separators.
void append_count(std::string& out, std::uint64_t value);

// Whole seconds plus the remaining nanoseconds / 1e9.
double seconds_of(std::chrono::nanoseconds duration);

}  // namespace runner
