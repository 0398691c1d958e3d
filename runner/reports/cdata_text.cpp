/*
 * Writes text as XML CDATA content: the bytes are first made valid UTF-8, then wrapped in CDATA
 * sections. Each run of line feeds is written as entities between sections. A "]]>" or "<?" is
 * split across sections, and bytes that xml_forbidden_length flags are replaced by
 * replacement_character. The output goes through append_measured with the text's size, and a
 * separate size estimate is offered for reserving ahead.
 */
#include <runner/reports/cdata_text.hpp>

#include <runner/reports/byte_scan.hpp>
#include <runner/reports/measured_append.hpp>
#include <runner/reports/valid_text.hpp>
#include <runner/reports/xml_chars.hpp>

namespace runner {
namespace {

using CdataSpecial = ByteSet<']', '<', 0xEF>;

constexpr std::string_view open_section = "<![CDATA[";
constexpr std::string_view close_section = "]]>";
constexpr std::string_view line_feed = "&#xA;";
constexpr std::string_view close_and_line_feed = "]]>&#xA;";

template <typename Out>
void write_cdata(Out& out, std::string_view text) {
    out.append(open_section);
    // After a line feed the next section is opened only once it gets content, so that
    // consecutive line feeds leave no empty sections between them.
    bool open_pending = false;
    const auto append_content = [&](std::string_view text_part, std::string_view replacement) {
        // Only non-empty content reopens a section after a line feed, so an empty pending part
        // opens nothing.
        if (open_pending && text_part.size() + replacement.size() != 0) {
            out.append(open_section);
            open_pending = false;
        }
        out.append(text_part);
        out.append(replacement);
    };
    const std::string_view rest = replace_specials<CdataSpecial>(
        text, [&](std::string_view pending, const char* p, const char* end) -> std::size_t {
            std::string_view replacement = replacement_character;
            std::size_t length = 0;
            switch (*p) {
                case '\n': {
                    append_content(pending, {});
                    // A run of line feeds at once: log text has one at every line's end.
                    std::size_t count = 1;
                    // Example: "a\n\nb" becomes "<![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]>"; the two
                    // line feeds are handled as one special.
                    while (p + count != end && p[count] == '\n')
                        ++count;
                    // The first line feed closes the current section unless none is open.
                    out.append(open_pending ? line_feed : close_and_line_feed);
                    for (std::size_t i = 1; i < count; ++i)
                        out.append(line_feed);
                    open_pending = true;
                    return count;
                }
                case ']':
                    // "]]>" becomes "]]" + "]]>" + "<![CDATA[" + ">", so the section ends after
                    // "]]" and ">" starts the next; no "]]>" is left inside a section.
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
            // A lone ']' or '<', or a byte that xml_forbidden_length returns 0 for, is kept and
            // stays in the pending run.
            if (length != 0)
                append_content(pending, replacement);
            return length;
        });
    append_content(rest, {});
    // Text ending in line feeds still ends inside a section: "a\n" gives
    // "<![CDATA[a]]>&#xA;<![CDATA[]]>", so the closing "]]>" always has an opening.
    if (open_pending)
        out.append(open_section);
    out.append(close_section);
}

}  // namespace

void append_cdata_text(std::string& out, std::string_view bytes) {
    std::string storage;
    // text may refer to storage, so storage is declared here to outlive the write below.
    const std::string_view text = as_valid_utf8(bytes, storage);
    append_measured(out, text.size(), [text](auto& sink) { write_cdata(sink, text); });
}

std::size_t typical_cdata_size(std::string_view bytes) {
    constexpr std::size_t wrapping = std::string_view("<![CDATA[]]>").size();
    // Each line feed closes a section, is written as an entity and opens another.
    constexpr std::size_t per_line_feed = std::string_view("]]>&#xA;<![CDATA[").size() - 1;
    const std::size_t line_feeds = count_byte(bytes, '\n');
    // Adds a margin of one byte per 64; e.g. 128 bytes with 2 line feeds estimate 12 + 128 + 32 +
    // 2 = 174.
    return wrapping + bytes.size() + per_line_feed * line_feeds + bytes.size() / 64;
}

std::string cdata_text(std::string_view bytes) {
    std::string out;
    append_cdata_text(out, bytes);
    return out;
}

}  // namespace runner
