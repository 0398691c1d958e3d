// The number rule of numeric options and settings: an optional "+", then decimal
// digits only, fitting an unsigned 64-bit value.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

namespace runner {

enum class NumberError : std::uint8_t { empty, invalid_digit, too_large };

// The reason that refusals and fatal messages quote.
std::string_view number_error_reason(NumberError error);

// Scans left to right, so the first problem met is the one reported.
std::variant<std::uint64_t, NumberError> parse_u64(std::string_view text);

}  // namespace runner
