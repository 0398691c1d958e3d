#include "reports/xml_attribute.hpp"

#include "reports/byte_scan.hpp"
#include "reports/valid_text.hpp"
#include "reports/xml_chars.hpp"

namespace runner {
namespace {

using AttributeSpecial = ByteSet<'&', '<', '"', 0xEF>;

}  // namespace

void append_xml_attribute(std::string& out, std::string_view bytes) {
    std::string storage;
    const std::string_view text = as_valid_utf8(bytes, storage);
    const char* p = text.data();
    const char* const end = p + text.size();
    out.reserve(out.size() + text.size() + 16);
    const char* run = p;
    while ((p = AttributeSpecial::find(p, end)) != end) {
        std::string_view replacement;
        std::size_t length = 1;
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
            default:
                length = xml_forbidden_length(p, end);
                replacement = replacement_character;
                break;
        }
        if (length == 0) {  // tab, carriage return, or another character starting with 0xEF
            ++p;
            continue;
        }
        out.append(run, p);
        out.append(replacement);
        p += length;
        run = p;
    }
    out.append(run, end);
}

std::string xml_attribute(std::string_view bytes) {
    std::string out;
    append_xml_attribute(out, bytes);
    return out;
}

}  // namespace runner
