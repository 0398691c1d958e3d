#include <runner/execution/list_cases.hpp>

#include <string_view>

#include <runner/execution/select_cases.hpp>

namespace runner {

IoStatus list_cases_with(const RunOptions& options, std::vector<TestCase> cases,
                         ReportFormatter& formatter) {
    ListingCounts counts;
    RUNNER_TRY(formatter.on_discovery_start());
    for (const TestCase& test : select_cases(options, std::move(cases))) {
        const bool bench = test.body.is_bench();
        const std::string_view label = bench ? "benchmark" : "test";
        ++(bench ? counts.benchmarks : counts.tests);
        if (test.desc.ignore)
            ++counts.ignored;
        RUNNER_TRY(formatter.on_test_discovered(test.desc, label));
    }
    return formatter.on_discovery_finish(counts);
}

}  // namespace runner
