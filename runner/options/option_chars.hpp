// Characters of option names: UTF-8 characters, with a stray byte counting as one.
#pragma once

#include <cstddef>
#include <string_view>

namespace runner {

// The byte length of the character that starts at pos (pos < text.size()): the whole
// UTF-8 sequence when one is valid there, otherwise the single byte.
std::size_t option_char_length(std::string_view text, std::size_t pos);

}  // namespace runner
