// The dashboard's two checks as a GoogleTest program, to compare start-up costs.
// Like the runner's executable it reads ui/dashboard.slint from the working
// directory and compares the two state defaults.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "dashboard_state.hpp"

namespace dashboard_layout_tests {

TEST(DashboardLayout, grid_baseline_defines_three_column_shell) {
    std::ifstream file("ui/dashboard.slint", std::ios::binary);
    ASSERT_TRUE(file.is_open()) << "dashboard.slint";
    const std::string slint{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_NE(slint.find("for card-data"), std::string::npos);
    EXPECT_NE(slint.find("/ 3"), std::string::npos);
}

TEST(DashboardLayout, refresh_and_selection_defaults) {
    EXPECT_EQ(default_refresh_state, RefreshState::Idle);
    EXPECT_EQ(default_selection_state, SelectionState::None);
}

}  // namespace dashboard_layout_tests
