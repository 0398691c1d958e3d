// UTF-8 validation and decoding with replacement of invalid sequences.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runner {

// Whether the bytes are valid UTF-8 in full (no surrogates, no overlong forms).
bool is_valid_utf8(std::string_view bytes);

// The length of the longest valid UTF-8 prefix.
std::size_t valid_utf8_prefix(std::string_view bytes);

// The bytes decoded as UTF-8, each maximal invalid subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Appends utf8_lossy(bytes) to out.
void append_utf8_lossy(std::string& out, std::string_view bytes);

}  // namespace runner
