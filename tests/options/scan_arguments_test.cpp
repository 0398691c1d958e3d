/*
 * Drives scan_arguments over the runner-shaped table and checks what it accepts and refuses.
 * Accepted cases compare the occurrences and values of every table row plus the free arguments.
 * Refused cases compare only the failure kind and the reported name, and the message wording is
 * checked separately. Further tests cover the per-row queries of a parse result, very long
 * arguments, and a custom table with multi-byte short names.
 */
#include <runner/options/scan_arguments.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "options/runner_shaped_table.hpp"

namespace runner {
namespace {

using testing::row_of;
using testing::runner_shaped_table;
using Args = std::vector<std::string>;
using Kind = ScanFailure::Kind;

// Every scan here uses the shared full table, so row numbers match row_of.
std::variant<ParsedArguments, ScanFailure> scan(const Args& args) {
    return scan_arguments(runner_shaped_table(), args);
}

// One accepted command line: the label names the test, and options lists only the rows expected to
// occur.
struct AcceptedCase {
    const char* label;
    Args args;
    std::map<std::string, Args> options;  // canonical name -> values; flags carry ""
    Args free;
};

// Lets gtest print a failing parameter by its label instead of a byte dump.
void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.label;
}

class Accepted : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(Accepted, GivesOccurrencesAndFreeArguments) {
    const AcceptedCase& c = GetParam();
    const auto result = scan(c.args);
    // On failure the scan's own message is shown, which names the refused option.
    ASSERT_TRUE(std::holds_alternative<ParsedArguments>(result))
        << std::get<ScanFailure>(result).message();
    const auto& parsed = std::get<ParsedArguments>(result);
    const OptionTable& table = runner_shaped_table();
    // Walks every row, so any row missing from the expected map must not have occurred; a case
    // need not list the absent ones.
    for (std::size_t row = 0; row < table.size(); ++row) {
        const std::string& name = table.canonical_name(row);
        const auto expected = c.options.find(name);
        if (expected == c.options.end()) {
            EXPECT_FALSE(parsed.occurred(row)) << name;
        } else {
            EXPECT_TRUE(parsed.occurred(row)) << name;
            // Values are compared in argument order, and a flag given once yields a single empty
            // string.
            EXPECT_EQ(parsed.values(row), expected->second) << name;
        }
    }
    EXPECT_EQ(parsed.free_arguments(), c.free);
}

// Key for the Z row, whose canonical name is its short name because it has no long one.
const std::string z = "Z";

// Test names come from the labels, so each label must be unique and use only letters, digits and
// underscores. The cases pin down three rules. A value-taking option consumes the next argument
// whatever it looks like, even "--" or an empty string. The rest of a short cluster after a
// value-taking option is its value, including a leading equals sign. A long name of one character,
// such as --h or --Z, means the short option.
INSTANTIATE_TEST_SUITE_P(
    RunnerTable, Accepted,
    ::testing::Values(
        AcceptedCase{"no_arguments", {}, {}, {}},
        AcceptedCase{"long_value_is_next_argument_even_an_option",
                     {"--logfile", "--list"},
                     {{"logfile", {"--list"}}},
                     {}},
        AcceptedCase{
            "value_may_be_end_of_options", {"--logfile", "--", "x"}, {{"logfile", {"--"}}}, {"x"}},
        AcceptedCase{"value_may_be_empty_argument", {"--logfile", ""}, {{"logfile", {""}}}, {}},
        AcceptedCase{"inline_value", {"--logfile=a=b"}, {{"logfile", {"a=b"}}}, {}},
        AcceptedCase{"empty_inline_value", {"--test-threads="}, {{"test-threads", {""}}}, {}},
        AcceptedCase{
            "cluster_rest_is_value", {"-Zunstable-options"}, {{z, {"unstable-options"}}}, {}},
        AcceptedCase{"short_value_is_next_argument",
                     {"-Z", "unstable-options"},
                     {{z, {"unstable-options"}}},
                     {}},
        AcceptedCase{"one_byte_long_name_is_short_name",
                     {"--Z=unstable-options"},
                     {{z, {"unstable-options"}}},
                     {}},
        AcceptedCase{"cluster_rest_keeps_equals_sign", {"-Z=x"}, {{z, {"=x"}}}, {}},
        AcceptedCase{"cluster_rest_of_one_byte", {"-Z1", "x"}, {{z, {"1"}}}, {"x"}},
        AcceptedCase{"double_dash_h_is_help", {"--h"}, {{"help", {""}}}, {}},
        AcceptedCase{"cluster_of_flags", {"-hq"}, {{"help", {""}}, {"quiet", {""}}}, {}},
        AcceptedCase{
            "flag_then_value_option_in_cluster", {"-qZ", "x"}, {{"quiet", {""}}, {z, {"x"}}}, {}},
        AcceptedCase{
            "flag_then_inline_value_in_cluster", {"-qZx-y"}, {{"quiet", {""}}, {z, {"x-y"}}}, {}},
        AcceptedCase{"multiple_keeps_argument_order",
                     {"--skip", "b", "--skip=a", "--skip", "b"},
                     {{"skip", {"b", "a", "b"}}},
                     {}},
        AcceptedCase{
            "end_of_options", {"alpha", "--", "--list", "-h"}, {}, {"alpha", "--list", "-h"}},
        AcceptedCase{"second_end_of_options_is_free", {"--", "--"}, {}, {"--"}},
        AcceptedCase{"lone_dash_and_empty_are_free", {"-", ""}, {}, {"-", ""}},
        AcceptedCase{"free_and_options_mixed",
                     {"a", "--exact", "b", "--skip", "c", "d"},
                     {{"exact", {""}}, {"skip", {"c"}}},
                     {"a", "b", "d"}},
        AcceptedCase{"similar_names_are_different_options",
                     {"--nocapture", "--no-capture"},
                     {{"nocapture", {""}}, {"no-capture", {""}}},
                     {}},
        AcceptedCase{"equals_sign_alone_is_free", {"="}, {}, {"="}},
        AcceptedCase{"value_with_invalid_utf8",
                     {"--skip", "\xff\xfe", "--skip=\xc3"},
                     {{"skip", {"\xff\xfe", "\xc3"}}},
                     {}}),
    [](const auto& test) { return std::string(test.param.label); });

// One refused command line and the failure expected from it; only the kind and name of that
// failure are checked.
struct RefusedCase {
    const char* label;
    Args args;
    ScanFailure failure;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.label;
}

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, GivesFirstFailure) {
    const RefusedCase& c = GetParam();
    const auto result = scan(c.args);
    ASSERT_TRUE(std::holds_alternative<ScanFailure>(result));
    const auto& failure = std::get<ScanFailure>(result);
    EXPECT_EQ(failure.kind, c.failure.kind);
    EXPECT_EQ(failure.name, c.failure.name);
}

// The expected names show the rules. An unknown or wrongly valued option is reported as typed:
// --h=1 gives h, and -list gives its first character l. A repetition is reported by the canonical
// name of its row, so -q then --quiet gives quiet. Repetition is judged only after the whole scan,
// so any scan failure wins over it. Among repeated rows the lowest row wins: exact is row 14 and
// logfile row 9, so logfile is reported even though exact repeats first.
INSTANTIATE_TEST_SUITE_P(
    RunnerTable, Refused,
    ::testing::Values(
        RefusedCase{"unknown_character_after_valid_one", {"-qx"}, {Kind::UnrecognizedOption, "x"}},
        RefusedCase{"no_near_matches", {"--colour"}, {Kind::UnrecognizedOption, "colour"}},
        RefusedCase{"no_abbreviations", {"--exa"}, {Kind::UnrecognizedOption, "exa"}},
        RefusedCase{"names_are_case_sensitive", {"--LIST"}, {Kind::UnrecognizedOption, "LIST"}},
        RefusedCase{"short_names_are_case_sensitive", {"-H"}, {Kind::UnrecognizedOption, "H"}},
        RefusedCase{"long_name_is_not_a_short_one", {"-list"}, {Kind::UnrecognizedOption, "l"}},
        RefusedCase{"equals_sign_in_flag_cluster", {"-q="}, {Kind::UnrecognizedOption, "="}},
        RefusedCase{"dash_in_cluster", {"-q-"}, {Kind::UnrecognizedOption, "-"}},
        RefusedCase{"triple_dash", {"---"}, {Kind::UnrecognizedOption, "-"}},
        RefusedCase{"nameless_long_option", {"--=x"}, {Kind::UnrecognizedOption, ""}},
        RefusedCase{"cluster_steps_by_utf8_character",
                    {"-q\xc3\xa9"},
                    {Kind::UnrecognizedOption, "\xc3\xa9"}},
        RefusedCase{
            "stray_byte_is_one_character", {"-\xa9\xc3\xa9"}, {Kind::UnrecognizedOption, "\xa9"}},
        RefusedCase{"flag_with_value", {"--list=yes"}, {Kind::UnexpectedValue, "list"}},
        RefusedCase{"flag_with_empty_value", {"--list="}, {Kind::UnexpectedValue, "list"}},
        RefusedCase{"short_flag_with_value_as_typed", {"--h=1"}, {Kind::UnexpectedValue, "h"}},
        RefusedCase{"long_value_missing", {"--test-threads"}, {Kind::MissingValue, "test-threads"}},
        RefusedCase{"short_value_missing", {"-Z"}, {Kind::MissingValue, "Z"}},
        RefusedCase{"value_missing_after_cluster", {"-hqZ"}, {Kind::MissingValue, "Z"}},
        RefusedCase{
            "alias_and_long_name_repeat", {"-q", "--quiet"}, {Kind::RepeatedOption, "quiet"}},
        RefusedCase{"repeat_in_one_cluster", {"-hh"}, {Kind::RepeatedOption, "help"}},
        RefusedCase{"repeat_as_double_dash_h", {"--h", "-h"}, {Kind::RepeatedOption, "help"}},
        RefusedCase{"single_may_not_repeat",
                    {"--logfile=a", "--logfile", "a"},
                    {Kind::RepeatedOption, "logfile"}},
        RefusedCase{
            "repeat_named_by_canonical_short_name", {"-Za", "-Zb"}, {Kind::RepeatedOption, "Z"}},
        RefusedCase{"earliest_repeated_row_in_table_order",
                    {"--exact", "--exact", "--logfile", "a", "--logfile", "b"},
                    {Kind::RepeatedOption, "logfile"}},
        RefusedCase{"scan_failure_wins_over_repetition",
                    {"--list", "--list", "--verbose"},
                    {Kind::UnrecognizedOption, "verbose"}},
        RefusedCase{"missing_value_wins_over_repetition",
                    {"-h", "-h", "--logfile"},
                    {Kind::MissingValue, "logfile"}},
        RefusedCase{"first_scan_failure_wins",
                    {"--help", "--verbose", "--list=1"},
                    {Kind::UnrecognizedOption, "verbose"}},
        RefusedCase{"options_after_end_are_not_scanned",
                    {"--bad", "--", "--worse"},
                    {Kind::UnrecognizedOption, "bad"}}),
    [](const auto& test) { return std::string(test.param.label); });

// Each kind has its own sentence, with the carried name in single quotes.
TEST(ScanFailure, MessagesNameTheOption) {
    EXPECT_EQ((ScanFailure{Kind::MissingValue, "test-threads"}).message(),
              "Argument to option 'test-threads' missing");
    EXPECT_EQ((ScanFailure{Kind::UnrecognizedOption, "colour"}).message(),
              "Unrecognized option: 'colour'");
    EXPECT_EQ((ScanFailure{Kind::RepeatedOption, "help"}).message(),
              "Option 'help' given more than once");
    EXPECT_EQ((ScanFailure{Kind::UnexpectedValue, "list"}).message(),
              "Option 'list' does not take an argument");
}

TEST(ParsedArguments, QueriesByRow) {
    // skip is given twice, once inline, so both values are kept in order; help is a flag, and
    // logfile takes "out".
    const auto result = scan({"--skip", "a", "-h", "--skip=b", "--logfile", "out"});
    ASSERT_TRUE(std::holds_alternative<ParsedArguments>(result));
    const auto& parsed = std::get<ParsedArguments>(result);

    EXPECT_EQ(parsed.first_value(row_of("skip")), "a");
    EXPECT_EQ(parsed.values(row_of("skip")), (Args{"a", "b"}));
    EXPECT_EQ(parsed.first_value(row_of("logfile")), "out");
    EXPECT_TRUE(parsed.occurred(row_of("help")));
    // A flag that occurred has an empty first value, while an absent row gives nullopt, so
    // occurred and first_value tell the two apart.
    EXPECT_EQ(parsed.first_value(row_of("help")), "");
    EXPECT_FALSE(parsed.occurred(row_of("list")));
    EXPECT_EQ(parsed.first_value(row_of("list")), std::nullopt);
    EXPECT_TRUE(parsed.values(row_of("list")).empty());
}

TEST(ScanArguments, LongArgumentsAreScannedWhole) {
    // Arguments of 64 KiB check that names, values and clusters are not cut at some buffer length.
    constexpr std::size_t size = 64 * 1024;
    const std::string value(size, 'v');
    const std::string name(size, 'n');
    const std::string flags = "-" + std::string(size, 'q');

    auto result = scan({"--skip=" + value, "-Z" + value});
    ASSERT_TRUE(std::holds_alternative<ParsedArguments>(result));
    EXPECT_EQ(std::get<ParsedArguments>(result).values(row_of("skip")), Args{value});
    EXPECT_EQ(std::get<ParsedArguments>(result).values(row_of("Z")), Args{value});

    EXPECT_EQ(std::get<ScanFailure>(scan({"--" + name})),
              (ScanFailure{Kind::UnrecognizedOption, name}));
    // The cluster repeats q, so it fails as a repetition of quiet, named canonically.
    EXPECT_EQ(std::get<ScanFailure>(scan({flags})), (ScanFailure{Kind::RepeatedOption, "quiet"}));
    // Appending an unknown character turns the result into UnrecognizedOption, because scan
    // failures win over repetition even at the end of a long cluster.
    EXPECT_EQ(std::get<ScanFailure>(scan({flags + "x"})),
              (ScanFailure{Kind::UnrecognizedOption, "x"}));
}

// Short names may be any one UTF-8 character; a one-byte long name still means a short one.
TEST(ScanArguments, MultiByteShortNames) {
    // Row 0 is a multi-byte flag with no long name. Row 1 has a multi-byte short name and takes a
    // value.
    const OptionTable table({
        {"\xc3\xa9", "", "", "", OptionKind::flag},
        {"\xe2\x82\xac", "euro", "X", "", OptionKind::single},
    });
    const auto scan_with = [&](const Args& args) { return scan_arguments(table, args); };

    // The cluster steps by whole characters: first the flag of row 0, then the short name of row
    // 1, whose rest (row 0's character again) becomes its value.
    auto result = scan_with({"-\xc3\xa9\xe2\x82\xac\xc3\xa9"});
    ASSERT_TRUE(std::holds_alternative<ParsedArguments>(result));
    EXPECT_TRUE(std::get<ParsedArguments>(result).occurred(0));
    EXPECT_EQ(std::get<ParsedArguments>(result).values(1), Args{"\xc3\xa9"});

    // A long name of one multi-byte character is taken as that short option.
    result = scan_with({"--\xe2\x82\xac=1"});
    ASSERT_TRUE(std::holds_alternative<ParsedArguments>(result));
    EXPECT_EQ(std::get<ParsedArguments>(result).values(1), Args{"1"});

    // The value-taking character ends the cluster with nothing left and there is no next argument,
    // so its value is missing, named as typed.
    EXPECT_EQ(std::get<ScanFailure>(scan_with({"-\xc3\xa9\xe2\x82\xac"})),
              (ScanFailure{Kind::MissingValue, "\xe2\x82\xac"}));
    // A lone lead byte that starts no complete character is one unknown character of its own.
    EXPECT_EQ(std::get<ScanFailure>(scan_with({"-\xc3"})),
              (ScanFailure{Kind::UnrecognizedOption, "\xc3"}));
}

}  // namespace
}  // namespace runner
