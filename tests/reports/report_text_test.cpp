// The pure text forms of the machine-readable reports: JSON escaping, the number form,
// XML attribute values, CDATA text and the JUnit class and name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include <runner/base/utf8.hpp>
#include <runner/reports/byte_scan.hpp>
#include <runner/reports/cdata_text.hpp>
#include <runner/reports/json_escape.hpp>
#include <runner/reports/junit_names.hpp>
#include <runner/reports/number_form.hpp>
#include <runner/reports/xml_attribute.hpp>
#include "report_fixture.hpp"

namespace runner {
namespace {

using testing::grid_name;

const std::string fffd = "\xEF\xBF\xBD";

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(JsonEscape, EscapesQuoteBackslashAndEveryControlByte) {
    const TextCase cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
        {std::string(1, '\0'), "\\u0000"},
        {"\x01\x07\x0b\x0e\x1f", "\\u0001\\u0007\\u000b\\u000e\\u001f"},
        {"\x1b[31mred\x1b[0m", "\\u001b[31mred\\u001b[0m"},
        {"\x7f", "\\u007f"},
        {"/ ' < > &", "/ ' < > &"},
        // A quote, a backslash, a tab and an escape character inside a name.
        {"na\"me\\x\ty\x1b", "na\\\"me\\\\x\\ty\\u001b"},
        // Non-ASCII text and every byte of it stay as they are.
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\nb\n", "a\\nb\\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json_escaped(c.input), c.expected) << ::testing::PrintToString(c.input);
}

TEST(JsonEscape, InvalidUtf8BecomesReplacementCharacter) {
    const TextCase cases[] = {
        {"\xff", fffd},
        {"a\xC3", "a" + fffd},
        {"\xC3\x28", fffd + "("},
        {"\xED\xA0\x80", fffd + fffd + fffd},       // an encoded surrogate
        {"\xC0\xAF\"", fffd + fffd + "\\\""},       // an overlong slash
        {"ok\xF0\x9F\x98\n", "ok" + fffd + "\\n"},  // a cut-off sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(json_escaped(c.input), c.expected) << ::testing::PrintToString(c.input);
}

// Byte-by-byte form of the escaping rule, for inputs that are valid UTF-8.
std::string json_reference(const std::string& text) {
    std::string out;
    for (const unsigned char b : text) {
        switch (b) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (b < 0x20 || b == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", b);
                    out += buf;
                } else {
                    out += static_cast<char>(b);
                }
        }
    }
    return out;
}

// Texts of random lengths whose special bytes fall on every position of the
// eight-byte blocks that the scanners skip.
std::string random_text(std::mt19937_64& rng, std::string_view alphabet, std::size_t max_length) {
    std::string text(rng() % (max_length + 1), ' ');
    for (char& c : text)
        c = alphabet[rng() % alphabet.size()];
    return text;
}

TEST(JsonEscape, AgreesWithByteByByteRuleOnRandomText) {
    std::mt19937_64 rng(7);
    std::string alphabet = "abcdefgh \"\\\x7f\xC3\xA9";  // é is one unit
    for (int b = 0; b < 0x20; ++b)
        alphabet.push_back(static_cast<char>(b));
    for (int i = 0; i < 4000; ++i) {
        std::string text = random_text(rng, alphabet, 40);
        text = utf8_lossy(text);  // stray halves of é become U+FFFD
        ASSERT_EQ(json_escaped(text), json_reference(text)) << ::testing::PrintToString(text);
    }
}

TEST(NumberForm, ShortestRoundTripDigitsWrittenPositionally) {
    const std::pair<double, std::string> cases[] = {
        {0.0, "0"},
        {2.0, "2"},
        {0.25, "0.25"},
        {0.000123, "0.000123"},
        {1e-7, "0.0000001"},
        {1.5e-5, "0.000015"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456789.125, "123456789.125"},
        {1e21, "1" + std::string(21, '0')},
        // The exact value of this double is 99999999999999991611392; 1e23 is shorter.
        {1e23, "1" + std::string(23, '0')},
        {DBL_MAX, "17976931348623157" + std::string(292, '0')},
        {5e-324, "0." + std::string(323, '0') + "5"},
        {DBL_MIN, "0." + std::string(307, '0') + "22250738585072014"},
        {-0.5, "-0.5"},
        {-0.0, "-0"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(number_text(value), expected) << value;
}

TEST(NumberForm, ReadsBackAsTheSameDouble) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> exponent(-320, 300);
    std::uniform_real_distribution<double> mantissa(1, 10);
    for (int i = 0; i < 3000; ++i) {
        const double value = mantissa(rng) * std::pow(10.0, exponent(rng));
        const std::string text = number_text(value);
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        // Shortest: no trailing zero after a decimal point.
        if (text.find('.') != std::string::npos) {
            ASSERT_NE(text.back(), '0') << text;
        }
    }
}

TEST(NumberForm, SecondsOfDuration) {
    using namespace std::chrono_literals;
    EXPECT_EQ(number_text(seconds_of(0ns)), "0");
    EXPECT_EQ(number_text(seconds_of(250ms)), "0.25");
    EXPECT_EQ(number_text(seconds_of(3ms)), "0.003");
    EXPECT_EQ(number_text(seconds_of(2s)), "2");
    EXPECT_EQ(number_text(seconds_of(1s + 5ns)), "1.000000005");
    EXPECT_EQ(number_text(seconds_of(90061s + 123456789ns)), "90061.123456789");
}

TEST(XmlAttribute, EscapesMarkupAndLineFeedOnly) {
    const TextCase cases[] = {
        {std::string(grid_name), std::string(grid_name)},
        {"a::b_c9", "a::b_c9"},
        {"&", "&amp;"},
        {"<", "&lt;"},
        {"\"", "&quot;"},
        {"\n", "&#xA;"},
        {"> ' \t \r ]]> <?", "> ' \t \r ]]> &lt;?"},
        {"x < y && \"z\"\nnext", "x &lt; y &amp;&amp; &quot;z&quot;&#xA;next"},
        {"caf\xC3\xA9 \xEF\xBB\xBF \xEF\xBF\xBD", "caf\xC3\xA9 \xEF\xBB\xBF \xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xml_attribute(c.input), c.expected) << ::testing::PrintToString(c.input);
}

TEST(XmlAttribute, CharactersXmlCannotCarryBecomeReplacementCharacter) {
    const TextCase cases[] = {
        {std::string(1, '\0'), fffd},
        {"\x1b[1mbold\x1b[0m", fffd + "[1mbold" + fffd + "[0m"},
        {"\x01\x08\x0b\x0c\x0e\x1f", fffd + fffd + fffd + fffd + fffd + fffd},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", fffd + fffd},  // U+FFFE and U+FFFF
        {"\x7f\xC2\x85", "\x7f\xC2\x85"},           // allowed, though discouraged
        {"\xff&", fffd + "&amp;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xml_attribute(c.input), c.expected) << ::testing::PrintToString(c.input);
}

// The CDATA conversion as a sequence of whole-text replacements, for comparison.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size())
        out.append(text, at, hit - at).append(to);
    return out.append(text, at);
}

std::string cdata_reference(std::string text) {
    text = replace_all(text, "]]>", "]]]]><![CDATA[>");
    text = replace_all(text, "<?", "<]]><![CDATA[?");
    text = replace_all(text, "\n", "]]>&#xA;<![CDATA[");
    text = replace_all(text, "<![CDATA[]]>", "");
    return "<![CDATA[" + text + "]]>";
}

TEST(CdataText, SplitsAtSectionEndsProcessingInstructionsAndLineFeeds) {
    const TextCase cases[] = {
        {"", "<![CDATA[]]>"},
        {"hi", "<![CDATA[hi]]>"},
        {"hi\n", "<![CDATA[hi]]>&#xA;<![CDATA[]]>"},
        {"a\n\nb", "<![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]>"},
        {"\n", "<![CDATA[]]>&#xA;<![CDATA[]]>"},
        {"\n\n\n", "<![CDATA[]]>&#xA;&#xA;&#xA;<![CDATA[]]>"},
        {"x]]>y", "<![CDATA[x]]]]><![CDATA[>y]]>"},
        {"]]]>", "<![CDATA[]]]]]><![CDATA[>]]>"},
        {"]]>]]>", "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>"},
        {"<?pi", "<![CDATA[<]]><![CDATA[?pi]]>"},
        {"\n<?", "<![CDATA[]]>&#xA;<![CDATA[<]]><![CDATA[?]]>"},
        {"\n]]>\n", "<![CDATA[]]>&#xA;<![CDATA[]]]]><![CDATA[>]]>&#xA;<![CDATA[]]>"},
        {"x\r\ny\r", "<![CDATA[x\r]]>&#xA;<![CDATA[y\r]]>"},
        {"< ? ] ] > & \"", "<![CDATA[< ? ] ] > & \"]]>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cdata_text(c.input), c.expected) << ::testing::PrintToString(c.input);
        EXPECT_EQ(cdata_reference(c.input), c.expected) << ::testing::PrintToString(c.input);
    }
}

TEST(ByteScan, CountByteAgreesWithCountingOneByOne) {
    std::mt19937_64 rng(5);
    for (const char b : {'\n', '\0', '\x7f', '\x80', '\xff'}) {
        for (int i = 0; i < 2000; ++i) {
            // Few distinct bytes, so that runs, neighbours and word edges all occur.
            const std::string text = random_text(rng, std::string("\n\0\x7f\x80\xff\x01a", 7), 40);
            ASSERT_EQ(count_byte(text, b),
                      static_cast<std::size_t>(std::count(text.begin(), text.end(), b)))
                << ::testing::PrintToString(text);
        }
    }
}

// The room reserved for a document's CDATA: enough for typical text, with line feeds
// in any arrangement, so that the document is never copied while it is built.
TEST(CdataText, TypicalSizeHoldsTextWithLineFeeds) {
    const std::string lines = [] {
        std::string text;
        for (int i = 0; i < 1000; ++i)
            text.append("2026-03-14T09:26:00Z INFO [dashboard] card refreshed: ok\n");
        return text;
    }();
    for (const std::string_view text :
         {std::string_view(), std::string_view("hi"), std::string_view("\n"),
          std::string_view("\n\n\n"), std::string_view("a\nb\n"), std::string_view("caf\xc3\xa9\n"),
          std::string_view(lines)}) {
        EXPECT_GE(typical_cdata_size(text), cdata_text(text).size())
            << ::testing::PrintToString(text);
    }
    // Not much more than needed for log lines.
    EXPECT_LE(typical_cdata_size(lines), cdata_text(lines).size() + lines.size() / 64);
}

TEST(CdataText, AgreesWithStepwiseReplacementOnRandomText) {
    std::mt19937_64 rng(3);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = random_text(rng, "]]]><<??\n\nab![CDAT", 30);
        if (text.find("<![CDATA[\n") != std::string::npos)
            continue;  // covered by the next test
        ASSERT_EQ(cdata_text(text), cdata_reference(text)) << ::testing::PrintToString(text);
    }
}

TEST(CdataText, TextThatLooksLikeAnEmptySectionIsKept) {
    // Removing "<![CDATA[]]>" after splitting would also eat a literal "<![CDATA["
    // that stands before a line feed; only the empty sections of the split go.
    EXPECT_EQ(cdata_text("a<![CDATA[\nb"), "<![CDATA[a<![CDATA[]]>&#xA;<![CDATA[b]]>");
    EXPECT_EQ(cdata_text("<![CDATA[]]>"), "<![CDATA[<![CDATA[]]]]><![CDATA[>]]>");
}

// Texts from 8 MiB on are measured before they are converted, so that the result is
// allocated once; they must convert exactly as smaller ones do.
TEST(TextConversions, LargeTextsConvertLikeSmallOnes) {
    const std::string piece = "card \"7\"\tok ]]> <?x \x7f caf\xC3\xA9\n\n\\";
    std::string text;
    std::string expected_json;
    while (text.size() < (std::size_t{9} << 20)) {
        text += piece;
        expected_json += json_escaped(piece);
    }
    // Compared as booleans: a failure must not print megabytes.
    EXPECT_TRUE(json_escaped(text) == expected_json);
    EXPECT_TRUE(cdata_text(text) == cdata_reference(text));
}

TEST(CdataText, InvalidUtf8AndCharactersXmlCannotCarryBecomeReplacementCharacter) {
    const TextCase cases[] = {
        {"\x1b[32mok\x1b[0m\n", "<![CDATA[" + fffd + "[32mok" + fffd + "[0m]]>&#xA;<![CDATA[]]>"},
        {std::string("a\0b", 3), "<![CDATA[a" + fffd + "b]]>"},
        {"\xfe\xff", "<![CDATA[" + fffd + fffd + "]]>"},
        {"\xEF\xBF\xBF]]>", "<![CDATA[" + fffd + "]]]]><![CDATA[>]]>"},
        {"tab\tcr\r", "<![CDATA[tab\tcr\r]]>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cdata_text(c.input), c.expected) << ::testing::PrintToString(c.input);
}

TEST(JunitName, ClassAndNameByKind) {
    struct NameCase {
        TestKind kind;
        std::string case_name;
        std::string class_name;
        std::string name;
    };
    const NameCase cases[] = {
        {TestKind::integration, std::string(grid_name), "integration", std::string(grid_name)},
        {TestKind::unknown, "a::b - c", "unknown", "a::b - c"},
        {TestKind::unit, "a::b::c", "a::b", "c"},
        {TestKind::unit, "tests::check", "tests", "check"},
        {TestKind::unit, "top_level", "root", "top_level"},
        {TestKind::unit, "a:::b", "a", ":b"},  // cut from the left
        {TestKind::unit, "::x", "", "x"},
        {TestKind::doctest, "guide - intro (line 3)", "guide", "intro (line 3)"},
        {TestKind::doctest, " \tsrc/lib.txt  -  item (line 9)\n", "src/lib.txt", "item (line 9)"},
        {TestKind::doctest,
         "\xC2\xA0"
         "a - b\xE3\x80\x80",
         "a", "b"},
        {TestKind::doctest, "a - b - c", "doctest", "a - b - c"},
        {TestKind::doctest, "no separator", "doctest", "no separator"},
    };
    for (const auto& c : cases) {
        const TestDescriptor desc = testing::make_desc(c.case_name, c.kind);
        const JunitName got = junit_name(desc);
        EXPECT_EQ(got.class_name, c.class_name) << c.case_name;
        EXPECT_EQ(got.name, c.name) << c.case_name;
    }
}

}  // namespace
}  // namespace runner
