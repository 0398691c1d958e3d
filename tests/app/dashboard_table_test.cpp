// The executable's table: its descriptors, the spans they claim in the source,
// the body wrapper and the state renderings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dashboard_layout_tests.hpp"
#include <runner/execution/shuffle.hpp>

namespace dashboard_layout_tests {
namespace {

std::vector<std::string> source_lines(const std::string& relative) {
    std::ifstream in(std::string(PROJECT_ROOT) + "/" + relative);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(DashboardTable, HoldsExactlyTheTwoCasesInNameOrder) {
    const auto table = test_table();
    ASSERT_EQ(table.size(), 2u);
    const runner::TestDescriptor& grid = table[0].desc;
    const runner::TestDescriptor& defaults = table[1].desc;
    EXPECT_EQ(grid.name, "dashboard_layout_grid_baseline_defines_three_column_shell");
    EXPECT_EQ(defaults.name, "dashboard_layout_tests_refresh_and_selection_defaults");
    EXPECT_LT(grid.name, defaults.name);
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
        EXPECT_EQ(d.end_col - d.start_col, d.name.size());
    }
    EXPECT_EQ((std::vector<std::uint64_t>{grid.start_line, grid.start_col, grid.end_line, grid.end_col}),
              (std::vector<std::uint64_t>{6, 4, 6, 61}));
    EXPECT_EQ((std::vector<std::uint64_t>{defaults.start_line, defaults.start_col, defaults.end_line,
                                          defaults.end_col}),
              (std::vector<std::uint64_t>{13, 4, 13, 57}));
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

TEST(DashboardTable, ShuffleSeedZeroKeepsAndSeedOneSwaps) {
    const auto table = test_table();
    for (const auto& [seed, first] : {std::pair{0, 0}, std::pair{1, 1}}) {
        std::vector<runner::TestCase> cases(table.begin(), table.end());
        runner::shuffle_cases(static_cast<std::uint64_t>(seed), cases);
        EXPECT_EQ(cases[0].desc.name, table[static_cast<std::size_t>(first)].desc.name) << "seed " << seed;
    }
}

TEST(BodyWrapper, StatusZeroIsSuccessAndOthersAFailureText) {
    EXPECT_TRUE(termination_result(0).ok());
    for (const auto& [status, text] : {std::pair{3, "3"}, std::pair{-1, "-1"}}) {
        const runner::TestFnResult result = termination_result(status);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure_text(),
                  std::string("the test returned a termination value with a non-zero status code (") + text +
                      ") which indicates a failure");
    }
}

int returns_seven() { return 7; }

TEST(BodyWrapper, PassesTheCheckStatusThrough) {
    const runner::TestFnResult result = check_body<&returns_seven>();
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.failure_text().find("(7)"), std::string::npos);
}

TEST(DashboardStates, DefaultsAndRenderings) {
    static_assert(sizeof(RefreshState) == 1 && sizeof(SelectionState) == 1);
    EXPECT_EQ(default_refresh_state, RefreshState::Idle);
    EXPECT_EQ(default_selection_state, SelectionState::None);
    EXPECT_EQ(static_cast<int>(RefreshState::Error), 2);
    EXPECT_EQ(static_cast<int>(SelectionState::None), 2);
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
