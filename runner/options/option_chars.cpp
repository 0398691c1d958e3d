/*
 * Measures one option-name character: a lead byte of 0xC0 or more claims a 2-4 byte UTF-8
 * sequence, which is kept only when the whole sequence is valid; otherwise the character is one
 * byte.
 */
#include <runner/options/option_chars.hpp>

#include <runner/base/utf8.hpp>

namespace runner {

std::size_t option_char_length(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t need = 1;
    if (lead >= 0xF0)
        need = 4;
    else if (lead >= 0xE0)
        need = 3;
    else if (lead >= 0xC0)
        need = 2;
    if (need == 1)
        return 1;
    return valid_utf8_prefix(text.substr(pos, need)) == need ? need : 1;
}

}  // namespace runner
