/*
 * Lists the selected cases through the formatter and counts tests, benchmarks and the cases the
 * run would ignore. Each case is shown with the ignore flag that the selection options would run
 * it with.
 */
#include <runner/execution/list_cases.hpp>

#include <string_view>

#include <runner/execution/select_cases.hpp>

namespace runner {

IoStatus list_cases_with(const RunOptions& options, std::span<const TestCase> table,
                         ReportFormatter& formatter) {
    ListingCounts counts;
    RUNNER_TRY(formatter.on_discovery_start());
    for (const TestCase* test : select_cases(options, table)) {
        const bool bench = test->body.is_bench();
        const std::string_view label = bench ? "benchmark" : "test";
        ++(bench ? counts.benchmarks : counts.tests);
        const bool ignored = selected_as_ignored(options, test->desc);
        if (ignored)
            ++counts.ignored;
        // When the options ignore the case exactly as its descriptor says, the descriptor is shown
        // as it is; otherwise a copy carries the flag the run would use.
        if (ignored == test->desc.ignore) {
            RUNNER_TRY(formatter.on_test_discovered(test->desc, label));
        } else {
            // The ignored mode cleared the flag: the listing shows the case as it runs.
            TestDescriptor shown = test->desc;
            shown.ignore = ignored;
            RUNNER_TRY(formatter.on_test_discovered(shown, label));
        }
    }
    return formatter.on_discovery_finish(counts);
}

}  // namespace runner
