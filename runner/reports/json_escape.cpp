/*
 * Escapes report strings as the inside of a JSON string: the bytes are first made valid UTF-8,
 * then replace_specials finds the bytes JsonSpecial picks out and append_escape writes each one,
 * while the runs between them are copied unchanged. The writers are templates on the output so
 * that append_measured can hand them its own sink.
 */
#include <runner/reports/json_escape.hpp>

#include <runner/reports/byte_scan.hpp>
#include <runner/reports/measured_append.hpp>
#include <runner/reports/valid_text.hpp>

namespace runner {
namespace {

using JsonSpecial = ByteSet<'"', '\\', 0x7F>;

template <typename Out>
void append_escape(Out& out, unsigned char b) {
    switch (b) {
        case '"':
            out.append("\\\"");
            return;
        case '\\':
            out.append("\\\\");
            return;
        case '\b':
            out.append("\\b");
            return;
        case '\t':
            out.append("\\t");
            return;
        case '\n':
            out.append("\\n");
            return;
        case '\f':
            out.append("\\f");
            return;
        case '\r':
            out.append("\\r");
            return;
        default:
            break;
    }
    constexpr char hex[] = "0123456789abcdef";
    const char unicode[6] = {'\\', 'u', '0', '0', hex[b >> 4], hex[b & 0xF]};
    out.append(unicode, sizeof unicode);
}

template <typename Out>
void write_escaped(Out& out, std::string_view text) {
    out.append(replace_specials<JsonSpecial>(
        text, [&out](std::string_view pending, const char* p, const char*) -> std::size_t {
            out.append(pending);
            append_escape(out, static_cast<unsigned char>(*p));
            return 1;
        }));
}

}  // namespace

void append_json_escaped(std::string& out, std::string_view bytes) {
    std::string storage;
    // storage must outlive text, which may view it; both live until append_measured returns.
    const std::string_view text = as_valid_utf8(bytes, storage);
    append_measured(out, text.size(), [text](auto& sink) { write_escaped(sink, text); });
}

std::string json_escaped(std::string_view bytes) {
    std::string out;
    append_json_escaped(out, bytes);
    return out;
}

}  // namespace runner
