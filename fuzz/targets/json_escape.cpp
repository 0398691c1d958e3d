// JSON escaping with the number form, as a report record uses them: the input's bytes
// as a string value and its first eight bytes, taken as a double, as a number value.
// Properties: the escaping is exactly the byte table of the reports (quote, backslash
// and control bytes escaped, invalid UTF-8 replaced, all else unchanged); the record
// parses as JSON; the string reads back as the input with invalid UTF-8 replaced; the
// number is positional and reads back as the same double.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <runner/reports/json_escape.hpp>
#include <runner/reports/number_form.hpp>
#include "support/fuzz_input.hpp"
#include "support/json_reader.hpp"
#include "support/utf8_reference.hpp"

namespace {

// The escaping rule, byte by byte over the replaced text.
std::string expected_escaping(std::string_view input) {
    std::string out;
    for (const char c : fuzz::utf8::lossy(input)) {
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case 0x08:
                out += "\\b";
                break;
            case 0x09:
                out += "\\t";
                break;
            case 0x0A:
                out += "\\n";
                break;
            case 0x0C:
                out += "\\f";
                break;
            case 0x0D:
                out += "\\r";
                break;
            default:
                if (b < 0x20 || b == 0x7F) {
                    constexpr char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out.push_back(hex[b >> 4]);
                    out.push_back(hex[b & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::as_text(data, size);
    double value = 0;
    if (size >= sizeof value)
        std::memcpy(&value, data, sizeof value);
    if (!std::isfinite(value))
        value = 0;  // the reports write only finite numbers

    const std::string escaped = runner::json_escaped(input);
    fuzz::check(escaped == expected_escaping(input), "escaping differs from the byte table");
    std::string appended = "kept";
    runner::append_json_escaped(appended, input);
    fuzz::check(appended == "kept" + escaped, "appending differs from the whole form");

    const std::string number = runner::number_text(value);
    const std::string record =
        "{ \"type\": \"test\", \"name\": \"" + escaped + "\", \"exec_time\": " + number + " }\n";
    const auto parsed = fuzz::JsonReader::parse(record);
    fuzz::check(parsed.has_value(), "the record is not JSON");
    fuzz::check(parsed->kind == fuzz::JsonValue::Kind::object && parsed->members.size() == 3,
                "the record is not an object of three members");
    const fuzz::JsonValue* name = parsed->member("name");
    fuzz::check(name != nullptr && name->kind == fuzz::JsonValue::Kind::string &&
                    name->text == fuzz::utf8::lossy(input),
                "the string does not read back as the replaced input");
    const fuzz::JsonValue* time = parsed->member("exec_time");
    fuzz::check(
        time != nullptr && time->kind == fuzz::JsonValue::Kind::number && time->text == number,
        "the number is not one JSON number");
    fuzz::check(number.find_first_of("eE") == std::string::npos, "the number has an exponent");
    const double back = std::strtod(number.c_str(), nullptr);
    fuzz::check(back == value && std::signbit(back) == std::signbit(value),
                "the number does not read back");
    return 0;
}
