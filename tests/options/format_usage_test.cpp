/*
 * Checks format_usage, which renders a usage line and an OptionTable as help text: the usage line,
 * a blank line, "Options:", then one row per option. Each row has a header column with short and
 * long names and a value hint, and a description column that starts at byte 24. One test renders
 * the runner-shaped table and looks for known rows in it. Two parameterised suites feed small
 * tables to the Layout fixture and compare everything after "Options:\n". The Columns suite covers
 * header layout, and the Descriptions suite covers white space, line wrapping at 54 bytes and
 * counting width in bytes.
 */
#include <runner/options/format_usage.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/runner_shaped_table.hpp"

namespace runner {
namespace {

using enum OptionKind;

// Descriptions start at byte 24, and every continuation line carries this indent.
const std::string indent(24, ' ');

std::string runner_help() {
    // All runner-shaped tests render the same usage line, which the expectations below repeat
    // verbatim.
    return format_usage("Usage: prog [OPTIONS] [FILTERS...]", testing::runner_shaped_help_table());
}

TEST(FormatUsage, RunnerRowsKeepTheirColumns) {
    const std::string help = runner_help();
    // "        --include-ignored " is 26 bytes, more than the 24-byte column, so its description
    // moves to the next line behind the indent.
    EXPECT_TRUE(
        help.starts_with("Usage: prog [OPTIONS] [FILTERS...]\n\nOptions:\n"
                         "        --include-ignored \n" +
                         indent + "Run ignored and not ignored tests\n"));
    EXPECT_NE(help.find("\n    -h, --help          Display this message\n"), std::string::npos);
    EXPECT_NE(help.find("\n    -Z unstable-options Enable flags"), std::string::npos);
    // A long description wraps, and the remaining words go on an indented line of their own.
    EXPECT_NE(
        help.find("\n        --no-capture    don't capture stdout/stderr of each task, allow\n" +
                  indent + "printing directly\n"),
        std::string::npos);
    EXPECT_NE(
        help.find("\n        --logfile PATH  Write logs to the specified file (deprecated)\n"),
        std::string::npos);
    // Each source line of a description stays a separate output line, and every line after the
    // first gets the indent.
    EXPECT_NE(help.find("\n        --color auto|always|never\n" + indent +
                        "Configure coloring of output:\n" + indent +
                        "auto = colorize if stdout is a tty and tests are run\n" + indent +
                        "on serially (default);\n" + indent + "always = always colorize output;\n" +
                        indent + "never = never colorize output;\n"),
              std::string::npos);
    EXPECT_TRUE(help.ends_with("\n        --shuffle-seed SEED\n" + indent +
                               "Run tests in random order; seed the random number\n" + indent +
                               "generator with SEED\n"));
    // The help text must not contain this spelling at all.
    EXPECT_EQ(help.find("nocapture"), std::string::npos);
}

// One parameter for the Layout fixture: a label, the rows of the table, and the expected output.
struct LayoutCase {
    const char* label;
    std::vector<OptionSpec> rows;
    std::string expected_rows;  // everything after "Options:\n", without the final line break
};

// gtest prints a parameter with PrintTo, so a failure names the case by its label and does not
// dump the whole struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.label;
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// The expected text is the fixed prefix plus the case's rows plus one final line break, so an
// empty table renders only the prefix and that line break.
TEST_P(Layout, RendersRows) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(format_usage("Usage: x", OptionTable(c.rows)),
              "Usage: x\n\nOptions:\n" + c.expected_rows + "\n");
}

// Sixty bytes is wider than the 54 bytes left after the indent, so this word can never share a
// line.
const std::string word_60(60, 'w');

// When no row has a short name, long names start at 4 spaces. When any row has one, long-only rows
// move to 8 spaces, lining up with the long name after "-h, ". Hints show only for value rows that
// have one. A header that reaches 24 bytes with its trailing space, like "    --abcdefghijklmnopq
// ", pushes the description onto the next indented line. A description that is only white space
// renders as nothing.
INSTANTIATE_TEST_SUITE_P(Columns, Layout,
                         ::testing::Values(LayoutCase{"empty_table", {}, ""},
                                           LayoutCase{"no_short_column_without_short_names",
                                                      {{"", "list", "", "List", flag},
                                                       {"", "skip", "F", "Skip", multiple}},
                                                      "    --list              List\n"
                                                      "    --skip F            Skip"},
                                           LayoutCase{"short_column_for_every_row",
                                                      {{"", "list", "", "List", flag},
                                                       {"v", "", "", "Verbose", flag},
                                                       {"Z", "", "OPT", "Unstable", single},
                                                       {"h", "help", "", "Help", flag}},
                                                      "        --list          List\n"
                                                      "    -v                  Verbose\n"
                                                      "    -Z OPT              Unstable\n"
                                                      "    -h, --help          Help"},
                                           LayoutCase{"flag_shows_no_hint",
                                                      {{"", "list", "HINT", "List", flag}},
                                                      "    --list              List"},
                                           LayoutCase{"value_row_with_empty_hint",
                                                      {{"", "name", "", "Name", single}},
                                                      "    --name              Name"},
                                           LayoutCase{"header_of_23_bytes_is_padded",
                                                      {{"", "abcdefghijklmnop", "", "D", flag}},
                                                      "    --abcdefghijklmnop  D"},
                                           LayoutCase{"header_of_24_bytes_breaks",
                                                      {{"", "abcdefghijklmnopq", "", "D", flag}},
                                                      "    --abcdefghijklmnopq \n" + indent + "D"},
                                           LayoutCase{"empty_description",
                                                      {{"", "list", "", " \n ", flag}},
                                                      "    --list              "},
                                           LayoutCase{"empty_description_after_long_header",
                                                      {{"", "abcdefghijklmnopq", "", "", flag}},
                                                      "    --abcdefghijklmnopq \n" + indent}),
                         [](const auto& test) { return std::string(test.param.label); });

// Wraps one description in a flag row "--list", whose header pads to byte 24, so expected holds
// only the description part.
LayoutCase description(const char* label, std::string text, const std::string& expected) {
    return {
        label, {{"", "list", "", std::move(text), flag}}, "    --list              " + expected};
}

// Blank source lines are dropped and runs of spaces, tabs and carriage returns become one space.
// Lines wrap at 54 bytes: 50 + 1 + 3 = 54 fits, and 50 + 1 + 4 = 55 moves the last word down. A
// word longer than the width is not split; it takes a line of its own.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, Layout,
    ::testing::Values(description("source_lines_kept_and_white_space_collapsed",
                                  "\n  first   line\r\n\r\n\t  second\tline  \r\n\n",
                                  "first line\n" + indent + "second line"),
                      description("line_of_54_bytes_fits", std::string(50, 'a') + " bcd",
                                  std::string(50, 'a') + " bcd"),
                      description("line_of_55_bytes_wraps", std::string(50, 'a') + " bcde",
                                  std::string(50, 'a') + "\n" + indent + "bcde"),
                      description("long_word_alone_between_others", "a " + word_60 + " b",
                                  "a\n" + indent + word_60 + "\n" + indent + "b"),
                      description("long_word_first", word_60 + " b", word_60 + "\n" + indent + "b"),
                      description(
                          "widths_count_bytes",
                          [] {
                              // Nineteen two-byte words joined by spaces make 19 × 2 + 18 = 56
                              // bytes, which is too wide if width counts bytes, although only 37
                              // characters.
                              std::string words;
                              for (int i = 0; i < 19; ++i)
                                  words += i == 0 ? "\xc3\xa9" : " \xc3\xa9";
                              return words;
                          }(),
                          [] {
                              std::string lines;
                              // Eighteen words make 18 × 2 + 17 = 53 bytes, which fits in 54, so
                              // only the nineteenth word wraps.
                              for (int i = 0; i < 18; ++i)
                                  lines += i == 0 ? "\xc3\xa9" : " \xc3\xa9";
                              return lines + "\n" + indent + "\xc3\xa9";
                          }())),
    [](const auto& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace runner
