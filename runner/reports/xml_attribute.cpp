/*
 * Escapes report text for an XML attribute. The bytes are first made valid UTF-8, then
 * replace_specials scans them for the bytes of AttributeSpecial. The lambda appends the text
 * pending before each replaced character, then its replacement, straight into out.
 */
#include <runner/reports/xml_attribute.hpp>

#include <runner/reports/byte_scan.hpp>
#include <runner/reports/valid_text.hpp>
#include <runner/reports/xml_chars.hpp>

namespace runner {
namespace {

using AttributeSpecial = ByteSet<'&', '<', '"', 0xEF>;

}  // namespace

void append_xml_attribute(std::string& out, std::string_view bytes) {
    std::string storage;
    // storage holds the lossy decoding that text may view, so it must live until the scan ends.
    const std::string_view text = as_valid_utf8(bytes, storage);
    // Sixteen bytes of slack cover a few references before out has to grow.
    out.reserve(out.size() + text.size() + 16);
    // The lambda's appends run during the call, before this append of the returned text, so that
    // text lands after the last replacement.
    out.append(replace_specials<AttributeSpecial>(
        text, [&out](std::string_view pending, const char* p, const char* end) -> std::size_t {
            std::string_view replacement = replacement_character;
            std::size_t length = 1;
            // For 0xEF 0xBF 0xBE (U+FFFE) the default case gets 3 and writes U+FFFD. For 0xEF 0xBB
            // 0xBF it gets 0 and the character stays.
            switch (*p) {
                case '&':
                    replacement = "&amp;";
                    break;
                case '<':
                    replacement = "&lt;";
                    break;
                case '"':
                    replacement = "&quot;";
                    break;
                case '\n':
                    replacement = "&#xA;";
                    break;
                // Tab and carriage return, or a character starting with 0xEF, give 0.
                default:
                    length = xml_forbidden_length(p, end);
                    break;
            }
            // A length of 0 appends nothing here and leaves the character unreplaced.
            if (length != 0) {
                out.append(pending);
                out.append(replacement);
            }
            return length;
        }));
}

std::string xml_attribute(std::string_view bytes) {
    std::string out;
    append_xml_attribute(out, bytes);
    return out;
}

}  // namespace runner
