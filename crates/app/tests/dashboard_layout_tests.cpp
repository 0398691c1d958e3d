// The dashboard's own checks: its layout file keeps the three-column card grid,
// and its states start where the UI expects them.
#include "dashboard_layout_tests.hpp"

namespace dashboard_layout_tests {
TC(dashboard_layout_grid_baseline_defines_three_column_shell) {
    std::string slint = read_file("ui/dashboard.slint").expect("dashboard.slint");
    REQUIRE(slint.contains("for card-data"));
    REQUIRE(slint.contains("/ 3"));
}

// The UI shows an idle header and unselected cards until the user acts.
TC(dashboard_layout_tests_refresh_and_selection_defaults) {
    REQUIRE_EQ(default_refresh_state, RefreshState::Idle);
    REQUIRE_EQ(default_selection_state, SelectionState::None);
}

}  // namespace dashboard_layout_tests
