#include "reports/cdata_text.hpp"

#include "reports/byte_scan.hpp"
#include "reports/valid_text.hpp"
#include "reports/xml_chars.hpp"

namespace runner {
namespace {

using CdataSpecial = ByteSet<']', '<', 0xEF>;

constexpr std::string_view open_section = "<![CDATA[";
constexpr std::string_view close_section = "]]>";

}  // namespace

void append_cdata_text(std::string& out, std::string_view bytes) {
    std::string storage;
    const std::string_view text = as_valid_utf8(bytes, storage);
    const char* p = text.data();
    const char* const end = p + text.size();
    out.reserve(out.size() + text.size() + 32);
    out.append(open_section);
    // After a line feed the next section is opened only once it gets content, so that
    // consecutive line feeds leave no empty sections between them.
    bool open_pending = false;
    const char* run = p;
    while ((p = CdataSpecial::find(p, end)) != end) {
        if (*p == '\n') {
            if (run != p || !open_pending) {
                if (open_pending)
                    out.append(open_section);
                out.append(run, p);
                out.append(close_section);
            }
            out.append("&#xA;");
            open_pending = true;
            run = ++p;
            continue;
        }
        std::string_view replacement = replacement_character;
        std::size_t length = 0;
        switch (*p) {
            case ']':
                if (end - p >= 3 && p[1] == ']' && p[2] == '>') {
                    replacement = "]]]]><![CDATA[>";
                    length = 3;
                }
                break;
            case '<':
                if (end - p >= 2 && p[1] == '?') {
                    replacement = "<]]><![CDATA[?";
                    length = 2;
                }
                break;
            default:
                length = xml_forbidden_length(p, end);
                break;
        }
        if (length == 0) {
            ++p;
            continue;
        }
        if (open_pending) {
            out.append(open_section);
            open_pending = false;
        }
        out.append(run, p);
        out.append(replacement);
        p += length;
        run = p;
    }
    if (open_pending)
        out.append(open_section);
    out.append(run, end);
    out.append(close_section);
}

std::string cdata_text(std::string_view bytes) {
    std::string out;
    append_cdata_text(out, bytes);
    return out;
}

}  // namespace runner
