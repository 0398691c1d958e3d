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

namespace {

template <auto Check>
runner::TestCase integration_case(const CheckSite& site) {
    runner::TestDescriptor desc;
    desc.name = std::string(site.name);
    desc.source_file = std::string(site.file);
    desc.start_line = site.line;
    desc.start_col = site.column;
    desc.end_line = site.line;
    desc.end_col = site.end_column();
    desc.kind = runner::TestKind::integration;
    return {std::move(desc), runner::TestBody::static_test(&check_body<Check>)};
}

}  // namespace

std::span<const runner::TestCase> test_table() {
    // Ordered by name: the runner keeps table order.
    static const runner::TestCase table[] = {
        integration_case<&dashboard_layout_grid_baseline_defines_three_column_shell>(
            dashboard_layout_grid_baseline_defines_three_column_shell_site),
        integration_case<&dashboard_layout_tests_refresh_and_selection_defaults>(
            dashboard_layout_tests_refresh_and_selection_defaults_site),
    };
    return table;
}

}  // namespace dashboard_layout_tests
