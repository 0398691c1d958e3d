// The executable's table of registered checks: their descriptors, the spans they
// claim in the source, the body wrapper and the state renderings.
#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <runner/execution/shuffle.hpp>
#include "dashboard_layout_tests.hpp"
#include "support/source_lines.hpp"

namespace dashboard_layout_tests {
namespace {

using runner::testing::source_lines;

// A linear scan that returns the first case with that exact name, or null when there is none.
const runner::TestCase* find_case(std::span<const runner::TestCase> table, std::string_view name) {
    for (const runner::TestCase& test : table)
        if (test.desc.name == name)
            return &test;
    return nullptr;
}

constexpr std::string_view grid_name = "dashboard_layout_grid_baseline_defines_three_column_shell";
constexpr std::string_view defaults_name = "dashboard_layout_tests_refresh_and_selection_defaults";

// The two known checks, by name; a check added to the file does not change them.
TEST(DashboardTable, HoldsTheTwoKnownChecks) {
    const auto table = test_table();
    const runner::TestCase* grid_case = find_case(table, grid_name);
    const runner::TestCase* defaults_case = find_case(table, defaults_name);
    ASSERT_NE(grid_case, nullptr);
    ASSERT_NE(defaults_case, nullptr);
    const runner::TestDescriptor& grid = grid_case->desc;
    const runner::TestDescriptor& defaults = defaults_case->desc;
    // Lines and columns are 1-based and the end column is exclusive. 61 - 4 = 57, the length of
    // grid_name.
    EXPECT_EQ(
        (std::vector<std::uint64_t>{grid.start_line, grid.start_col, grid.end_line, grid.end_col}),
        (std::vector<std::uint64_t>{6, 4, 6, 61}));
    // 57 - 4 = 53, the length of defaults_name.
    EXPECT_EQ((std::vector<std::uint64_t>{defaults.start_line, defaults.start_col,
                                          defaults.end_line, defaults.end_col}),
              (std::vector<std::uint64_t>{13, 4, 13, 57}));
    // Its body runs through CheckPolicy: nothing returned is status 0, a success.
    EXPECT_TRUE(defaults_case->body.test()().ok());
}

// Every check is an integration case of the checks' file, declared in name order:
// the runner keeps table order, so the table is in name order.
TEST(DashboardTable, EveryCheckIsAnIntegrationCaseInNameOrder) {
    const auto table = test_table();
    // At least two cases, so the pairwise order checks below compare something.
    ASSERT_GE(table.size(), 2u);
    for (const auto& test : table) {
        const auto& d = test.desc;
        EXPECT_FALSE(d.ignore);
        EXPECT_FALSE(d.ignore_message.has_value());
        EXPECT_EQ(d.source_file, "crates/app/tests/dashboard_layout_tests.cpp");
        EXPECT_EQ(d.panic_expectation.kind, runner::PanicExpectation::Kind::not_expected);
        EXPECT_FALSE(d.compile_fail);
        EXPECT_FALSE(d.no_run);
        EXPECT_EQ(d.kind, runner::TestKind::integration);
        EXPECT_EQ(test.body.kind(), runner::TestBody::Kind::static_test);
        // Each span covers just the name on one line. For grid_name that is columns 4 to 61.
        EXPECT_EQ(d.end_line, d.start_line);
        EXPECT_EQ(d.end_col - d.start_col, d.name.size());
    }
    for (std::size_t i = 1; i < table.size(); ++i) {
        // Strictly less, so names and start lines are also unique.
        EXPECT_LT(table[i - 1].desc.name, table[i].desc.name);
        EXPECT_LT(table[i - 1].desc.start_line, table[i].desc.start_line);
    }
}

// The spans are true: the source file has each name exactly where its descriptor says.
TEST(DashboardTable, SpansPointAtTheNamesInTheSource) {
    const auto lines = source_lines("crates/app/tests/dashboard_layout_tests.cpp");
    for (const auto& test : test_table()) {
        const auto& d = test.desc;
        ASSERT_GE(lines.size(), d.start_line);
        const std::string& line = lines[d.start_line - 1];
        EXPECT_EQ(line.substr(d.start_col - 1, d.end_col - d.start_col), d.name);
    }
}

// On the two known checks alone, as the executable has them.
TEST(DashboardTable, ShuffleSeedZeroKeepsAndSeedOneSwaps) {
    const auto table = test_table();
    ASSERT_NE(find_case(table, grid_name), nullptr);
    ASSERT_NE(find_case(table, defaults_name), nullptr);
    // Both lookups are asserted non-null just above, so the dereferences are valid.
    const std::vector<runner::TestCase> two = {*find_case(table, grid_name),
                                               *find_case(table, defaults_name)};
    // first is the index in two of the case expected first after the shuffle. Seed 0 keeps the
    // grid case first, and seed 1 puts the defaults case first.
    for (const auto& [seed, first] : {std::pair{0, 0}, std::pair{1, 1}}) {
        // Each seed shuffles a fresh copy, so both start from the same order.
        std::vector<runner::TestCase> cases = two;
        runner::shuffle_cases(static_cast<std::uint64_t>(seed), cases);
        EXPECT_EQ(cases[0].desc.name, two[static_cast<std::size_t>(first)].desc.name)
            << "seed " << seed;
    }
}

TEST(BodyWrapper, StatusZeroIsSuccessAndOthersAFailureText) {
    EXPECT_TRUE(termination_result(0).ok());
    // A negative status keeps its sign in the text, as -1 gives "(-1)".
    for (const auto& [status, text] : {std::pair{3, "3"}, std::pair{-1, "-1"}}) {
        const runner::TestFnResult result = termination_result(status);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(
            result.failure_text(),
            std::string("the test returned a termination value with a non-zero status code (") +
                text + ") which indicates a failure");
    }
}

// A check body that returns a non-zero status, so its wrapped result must fail.
int returns_seven() {
    return 7;
}

TEST(BodyWrapper, PassesTheCheckStatusThrough) {
    // check_body wraps the function's returned status, and 7 must appear in parentheses in the
    // failure text.
    const runner::TestFnResult result = check_body<&returns_seven>();
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.failure_text().find("(7)"), std::string::npos);
}

TEST(DashboardStates, DefaultsAndRenderings) {
    // Both state types take one byte each. Error and None are both pinned at value 2.
    static_assert(sizeof(RefreshState) == 1 && sizeof(SelectionState) == 1);
    EXPECT_EQ(default_refresh_state, RefreshState::Idle);
    EXPECT_EQ(default_selection_state, SelectionState::None);
    EXPECT_EQ(static_cast<int>(RefreshState::Error), 2);
    EXPECT_EQ(static_cast<int>(SelectionState::None), 2);
    // debug_string gives each enumerator's own name.
    const std::vector<std::pair<std::string, std::string>> renderings = {
        {debug_string(RefreshState::Idle), "Idle"},
        {debug_string(RefreshState::Refreshing), "Refreshing"},
        {debug_string(RefreshState::Error), "Error"},
        {debug_string(SelectionState::Hovered), "Hovered"},
        {debug_string(SelectionState::Selected), "Selected"},
        {debug_string(SelectionState::None), "None"},
    };
    for (const auto& [actual, expected] : renderings)
        EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace dashboard_layout_tests
