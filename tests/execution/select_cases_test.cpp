/*
 * Checks select_cases over a small fixed table: substring and exact filters, skip filters,
 * dropping cases that expect a panic, the ignored modes, and sharding of what the filters leave.
 * Results are compared as names in table order, each marked with "!" when selected_as_ignored says
 * the pick still counts as ignored. Each row also checks that when selects_whole_table holds,
 * selecting returns every case of the table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <runner/execution/select_cases.hpp>

namespace runner {
namespace {

// The body is an empty static test; in this file cases are only selected, never run.
TestCase make(std::string name, bool ignore = false,
              PanicExpectation panic = PanicExpectation::not_expected()) {
    TestCase test{TestDescriptor{}, TestBody::static_test({})};
    test.desc.name = std::move(name);
    test.desc.ignore = ignore;
    test.desc.panic_expectation = std::move(panic);
    return test;
}

// Both long names contain "dashboard_layout" yet neither equals it, which lets the rows tell
// substring from exact matching; the third case is ignored and the fourth expects a panic.
const std::vector<TestCase> table = {
    make("dashboard_layout_grid_baseline_defines_three_column_shell"),
    make("dashboard_layout_tests_refresh_and_selection_defaults"),
    make("flaky_network", true),
    make("panics_on_bad_input", false, PanicExpectation::expected()),
};

// "name" or "name!" (the case counts as ignored once selected).
std::vector<std::string> selected(const RunOptions& options) {
    std::vector<std::string> out;
    for (const TestCase* test : select_cases(options, table))
        out.push_back(test->desc.name + (selected_as_ignored(options, test->desc) ? "!" : ""));
    return out;
}

struct Selection {
    const char* label;
    RunOptions options;
    std::vector<std::string> expected;
};

// Default options with one row's change applied, so each row states only what differs.
RunOptions with(auto&& change) {
    RunOptions options;
    change(options);
    return options;
}

TEST(SelectCases, FiltersSkipsAndIgnoredModes) {
    const std::string grid = "dashboard_layout_grid_baseline_defines_three_column_shell";
    const std::string refresh = "dashboard_layout_tests_refresh_and_selection_defaults";
    const std::vector<Selection> cases = {
        {"everything, table order", {}, {grid, refresh, "flaky_network!", "panics_on_bad_input"}},
        {"substring filter", with([](RunOptions& o) { o.filters = {"refresh"}; }), {refresh}},
        {"any filter matches",
         with([](RunOptions& o) {
             o.filters = {"grid", "refresh"};
         }),
         {grid, refresh}},
        {"exact filter needs the whole name",
         with([](RunOptions& o) {
             // "dashboard_layout" is in both names but is neither whole name, so exact matching
             // picks nothing.
             o.filters = {"dashboard_layout"};
             o.exact_match = true;
         }),
         {}},
        {"exact filter equal to a name",
         with([&](RunOptions& o) {
             o.filters = {refresh};
             o.exact_match = true;
         }),
         {refresh}},
        {"empty filter matches every name by substring",
         with([](RunOptions& o) { o.filters = {""}; }),
         {grid, refresh, "flaky_network!", "panics_on_bad_input"}},
        {"empty filter matches no name exactly",
         with([](RunOptions& o) {
             o.filters = {""};
             o.exact_match = true;
         }),
         {}},
        {"skip by substring",
         with([](RunOptions& o) {
             // Each skip removes the names containing it (grid, flaky_network,
             // panics_on_bad_input), leaving only refresh.
             o.skip_filters = {"grid", "flaky", "panics"};
         }),
         {refresh}},
        {"exact skip skips nothing partial",
         with([](RunOptions& o) {
             // Exact skipping needs the whole name, and "grid" is no name, so all four stay.
             o.skip_filters = {"grid"};
             o.exact_match = true;
         }),
         {grid, refresh, "flaky_network!", "panics_on_bad_input"}},
        {"filters before skips",
         with([](RunOptions& o) {
             // The filter keeps both dashboard cases, then the skip drops grid.
             o.filters = {"dashboard"};
             o.skip_filters = {"grid"};
         }),
         {refresh}},
        {"exclude should panic",
         with([](RunOptions& o) { o.exclude_should_panic = true; }),
         {grid, refresh, "flaky_network!"}},
        {"include clears ignore flags",
         with([](RunOptions& o) { o.ignored_mode = IgnoredMode::include; }),
         {grid, refresh, "flaky_network", "panics_on_bad_input"}},
        {"only keeps ignored cases, cleared",
         with([](RunOptions& o) { o.ignored_mode = IgnoredMode::only; }),
         {"flaky_network"}},
        {"only with nothing ignored among the filtered",
         with([](RunOptions& o) {
             // The filter leaves only the two dashboard cases, neither ignored, so only-ignored
             // selects none.
             o.filters = {"dashboard"};
             o.ignored_mode = IgnoredMode::only;
         }),
         {}},
    };
    for (const Selection& c : cases) {
        EXPECT_EQ(selected(c.options), c.expected) << c.label;
        // A run that takes the whole table without a list must lose nothing by it.
        if (selects_whole_table(c.options)) {
            EXPECT_EQ(select_cases(c.options, table).size(), table.size()) << c.label;
        }
    }
    // Shard 0 of 1 would take every case too, yet a sharded run still does not count as taking the
    // whole table.
    RunOptions sharded;
    sharded.shard = Shard{0, 1};
    EXPECT_FALSE(selects_whole_table(sharded));
}

// The i-th case left by the filters goes to shard i mod total, so the shards of one
// total are disjoint and together make up the filtered selection.
TEST(SelectCases, AShardTakesItsPartOfTheFilteredSelection) {
    std::vector<TestCase> cases;
    for (const char* name : {"a0", "b1", "a2", "a3", "b4", "a5", "a6", "b7", "a8"})
        cases.push_back(make(name));
    // An empty filter argument sets no filter at all, rather than the filter "".
    const auto part = [&](std::uint64_t index, std::uint64_t total, std::string filter = "") {
        RunOptions options;
        options.shard = Shard{index, total};
        if (!filter.empty())
            options.filters = {filter};
        std::vector<std::string> names;
        for (const TestCase* test : select_cases(options, cases))
            names.push_back(test->desc.name);
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(part(0, 1), (Names{"a0", "b1", "a2", "a3", "b4", "a5", "a6", "b7", "a8"}));
    // Nine cases at positions 0 to 8: shard 0 of 3 takes positions 0, 3 and 6, shard 2 takes 2, 5
    // and 8.
    EXPECT_EQ(part(0, 3), (Names{"a0", "a3", "a6"}));
    EXPECT_EQ(part(2, 3), (Names{"a2", "a5", "a8"}));
    // The filter "a" leaves a0, a2, a3, a5, a6, a8 at positions 0 to 5, so shard 0 of 2 takes
    // positions 0, 2 and 4 and shard 1 takes 1, 3 and 5.
    EXPECT_EQ(part(0, 2, "a"), (Names{"a0", "a3", "a6"}));
    EXPECT_EQ(part(1, 2, "a"), (Names{"a2", "a5", "a8"}));
    // "b" leaves b1, b4, b7; position 1 of 4 is b4 alone.
    EXPECT_EQ(part(1, 4, "b"), (Names{"b4"}));
    EXPECT_EQ(part(8, 9), (Names{"a8"}));
    // Shard 9 of 10 would need a tenth case, so it is empty.
    EXPECT_EQ(part(9, 10), Names{});
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // With the largest total each shard holds at most the case at its own position: 0 gets a0, 5
    // gets a5, and max - 1 lies past the nine cases.
    EXPECT_EQ(part(0, max), (Names{"a0"}));
    EXPECT_EQ(part(max - 1, max), Names{});
    EXPECT_EQ(part(5, max), (Names{"a5"}));
}

}  // namespace
}  // namespace runner
