// JSON escaping: the output is a valid JSON string body that reads back as the input
// decoded as UTF-8.
// sources: runner/reports/json_escape.cpp runner/execution/utf8.cpp
#include <cstdint>
#include <string>

#include "execution/utf8.hpp"
#include "reports/json_escape.hpp"
#include "support/fuzz_input.hpp"

namespace {

int hex_value(char c) {
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

// Reads the escapes back; only the forms the escaping writes are accepted.
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        fuzz::check(b >= 0x20 && b != 0x7f && b != '"', "control byte or quote left raw");
        if (b != '\\') {
            out.push_back(text[i]);
            continue;
        }
        fuzz::check(i + 1 < text.size(), "lone backslash at the end");
        switch (text[++i]) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 'u':
                fuzz::check(i + 4 < text.size() && text.compare(i + 1, 2, "00") == 0,
                            "short \\u escape");
                out.push_back(
                    static_cast<char>(hex_value(text[i + 3]) * 16 + hex_value(text[i + 4])));
                i += 4;
                break;
            default:
                fuzz::check(false, "unknown escape");
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::as_text(data, size);
    const std::string escaped = runner::json_escaped(input);
    fuzz::check(runner::is_valid_utf8(escaped), "output is not UTF-8");
    fuzz::check(unescape(escaped) == runner::utf8_lossy(input), "does not read back");
    return 0;
}
