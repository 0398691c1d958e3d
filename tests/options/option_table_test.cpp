/*
 * Checks that an option table names each row by its long name, falling back to the short one, and
 * that a malformed row ends the program with a message giving its 1-based row number and the
 * offending name.
 */
#include <runner/options/option_table.hpp>

#include <gtest/gtest.h>

namespace runner {
namespace {

using enum OptionKind;

TEST(OptionTable, CanonicalNameIsLongNameWhenThereIsOne) {
    const OptionTable table({
        {"h", "help", "", "", flag},
        {"Z", "", "X", "", single},
        {"", "skip", "F", "", multiple},
        {"\xc3\xa9", "", "", "", flag},
    });
    EXPECT_EQ(table.canonical_name(0), "help");
    EXPECT_EQ(table.canonical_name(1), "Z");
    EXPECT_EQ(table.canonical_name(2), "skip");
    EXPECT_EQ(table.canonical_name(3), "\xc3\xa9");
}

TEST(OptionTableDeathTest, MalformedRowStopsTheProgram) {
    EXPECT_DEATH(OptionTable({{"hx", "help", "", "", flag}}),
                 "row 1: short name longer than one character \"hx\"");
    EXPECT_DEATH(OptionTable({{"", "list", "", "", flag}, {"", "x", "", "", flag}}),
                 "row 2: long name of one character \"x\"");
    // A multi-byte name still counts as one character, so it is refused as a long name.
    EXPECT_DEATH(OptionTable({{"", "\xc3\xa9", "", "", flag}}), "long name of one character");
    EXPECT_DEATH(OptionTable({{"", "", "HINT", "nameless", single}}), "both are empty");
}

}  // namespace
}  // namespace runner
