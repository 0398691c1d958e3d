// XML attribute values and CDATA text: only characters XML 1.0 allows, no markup left
// open, and both read back as the input decoded as UTF-8 with forbidden characters
// replaced. Put into a report element, both always parse as XML, and a conforming
// parser reads them back as that text with its line-end handling (a carriage return
// in character data becomes a line feed) and attribute normalisation (a raw tab or
// carriage return in an attribute becomes a space) applied.
#include <cstdint>
#include <string>

#include <runner/base/utf8.hpp>
#include <runner/reports/cdata_text.hpp>
#include <runner/reports/xml_attribute.hpp>
#include <runner/reports/xml_chars.hpp>
#include "support/fuzz_input.hpp"
#include "support/xml_reader.hpp"

namespace {

// The decoded input with every character XML 1.0 forbids replaced.
std::string xml_content(std::string_view input) {
    const std::string text = runner::utf8_lossy(input);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n =
            runner::xml_forbidden_length(text.data() + i, text.data() + text.size());
        if (n == 0) {
            out.push_back(text[i++]);
        } else {
            out.append(runner::replacement_character);
            i += n;
        }
    }
    return out;
}

void check_allowed(const std::string& text) {
    fuzz::check(runner::is_valid_utf8(text), "output is not UTF-8");
    fuzz::check(xml_content(text) == text, "a forbidden character is left");
}

std::string read_attribute(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        fuzz::check(text[i] != '<' && text[i] != '"' && text[i] != '\n', "raw markup in attribute");
        if (text[i] != '&') {
            out.push_back(text[i]);
            continue;
        }
        static constexpr std::pair<std::string_view, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&quot;", '"'}, {"&#xA;", '\n'}};
        bool known = false;
        for (const auto& [entity, c] : entities) {
            if (text.compare(i, entity.size(), entity) == 0) {
                out.push_back(c);
                i += entity.size() - 1;
                known = true;
                break;
            }
        }
        fuzz::check(known, "unknown reference in attribute");
    }
    return out;
}

std::string read_cdata(std::string_view text) {
    constexpr std::string_view open = "<![CDATA[";
    constexpr std::string_view line_feed = "&#xA;";
    std::string out;
    bool previous_was_line_feed = false;
    while (!text.empty()) {
        if (text.starts_with(line_feed)) {
            out.push_back('\n');
            text.remove_prefix(line_feed.size());
            previous_was_line_feed = true;
            continue;
        }
        fuzz::check(text.starts_with(open), "text outside a section");
        text.remove_prefix(open.size());
        const std::size_t close = text.find("]]>");
        fuzz::check(close != std::string_view::npos, "section left open");
        const std::string_view section = text.substr(0, close);
        fuzz::check(section.find("<?") == std::string_view::npos, "\"<?\" inside a section");
        fuzz::check(!section.empty() || !previous_was_line_feed || text.size() == close + 3,
                    "empty section between line feeds");
        out.append(section);
        text.remove_prefix(close + 3);
        previous_was_line_feed = false;
    }
    return out;
}

// What a conforming parser reads for text written raw: each carriage return as
// carriage_return, each character of to_space as a space.
std::string as_parsed(std::string text, std::string_view to_space, char carriage_return) {
    for (char& c : text) {
        if (c == '\r')
            c = carriage_return;
        else if (to_space.find(c) != std::string_view::npos)
            c = ' ';
    }
    return text;
}

void check_document(const std::string& attribute, const std::string& cdata,
                    const std::string& expected) {
    const std::string document = "<testsuites><testcase name=\"" + attribute + "\"><system-out>" +
                                 cdata + "</system-out></testcase></testsuites>\n";
    const auto root = fuzz::XmlReader::parse(document);
    fuzz::check(root.has_value(), "the report element does not parse as XML");
    fuzz::check(root->children.size() == 1 && root->children[0].children.size() == 1,
                "the report element has another shape");
    const fuzz::XmlElement& testcase = root->children[0];
    const std::string* name = testcase.attribute("name");
    fuzz::check(name != nullptr && *name == as_parsed(expected, "\t", ' '),
                "the parsed attribute differs");
    fuzz::check(testcase.children[0].text == as_parsed(expected, "", '\n'),
                "the parsed CDATA text differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::as_text(data, size);
    const std::string expected = xml_content(input);

    const std::string attribute = runner::xml_attribute(input);
    check_allowed(attribute);
    fuzz::check(read_attribute(attribute) == expected, "attribute does not read back");

    const std::string cdata = runner::cdata_text(input);
    check_allowed(cdata);
    fuzz::check(cdata.starts_with("<![CDATA[") && cdata.ends_with("]]>"), "not wrapped");
    fuzz::check(read_cdata(cdata) == expected, "CDATA does not read back");

    check_document(attribute, cdata, expected);
    return 0;
}
