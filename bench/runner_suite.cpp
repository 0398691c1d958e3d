// The benchmark suite on the runner library: BENCH_CASES cases named case_00000 and
// on, each running the body that BENCH_BODY names (bodies.hpp). With BENCH_FAIL=1
// every case fails after its body. Arguments go to the runner.
#include <cstdlib>
#include <string_view>
#include <vector>

#include <runner/core/case_registry.hpp>
#include <runner/entry/run_main.hpp>
#include <runner/execution/panic.hpp>
#include "bodies.hpp"
#include "case_body.hpp"

int main() {
    const std::size_t count = bench::case_count_from_environment();
    const char* fail_setting = std::getenv("BENCH_FAIL");
    const bool fail = fail_setting != nullptr && std::string_view(fail_setting) == "1";

    std::vector<runner::TestCase> table;
    table.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        runner::TestBody body = runner::TestBody::static_test([fail] {
            bench::run_case();
            if (fail)
                runner::panic("the case fails on purpose");
            return runner::TestFnResult{};
        });
        table.push_back(runner::make_case(bench::case_name(i), std::move(body),
                                          {"bench/runner_suite.cpp", 1 + i, 1},
                                          {.kind = runner::TestKind::integration}));
    }
    runner::run_static_table(table, {.settings_prefix = "DASHBOARD_TEST_"});
    return 0;
}
