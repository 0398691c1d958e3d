// Cases and states for driving the machine-readable reports in memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <runner/core/report_formatter.hpp>
#include <runner/core/run_state.hpp>
#include <runner/core/test_types.hpp>
#include "console/console_fixture.hpp"

namespace runner::testing {

inline constexpr std::string_view grid_name =
    "dashboard_layout_grid_baseline_defines_three_column_shell";
inline constexpr std::string_view defaults_name =
    "dashboard_layout_tests_refresh_and_selection_defaults";
inline constexpr std::string_view program_source = "crates/app/tests/dashboard_layout_tests.cpp";

// The two cases of the dashboard program, as its table describes them.
inline TestDescriptor program_case(std::string_view name, std::uint64_t line) {
    TestDescriptor desc = make_desc(std::string(name), TestKind::integration);
    desc.source_file = std::string(program_source);
    desc.start_line = line;
    desc.start_col = 4;
    desc.end_line = line;
    desc.end_col = 4 + name.size();
    return desc;
}
inline TestDescriptor grid_case() {
    return program_case(grid_name, 6);
}
inline TestDescriptor defaults_case() {
    return program_case(defaults_name, 13);
}

// Delivers a result as a run does: the report sees it, then the state counts it.
inline IoStatus deliver(ReportFormatter& report, RunState& state, TestDescriptor desc,
                        TestOutcome outcome, std::optional<std::chrono::nanoseconds> exec_time,
                        std::string output) {
    RUNNER_TRY(report.on_result(desc, outcome, exec_time, output, state));
    state.count(desc, {0, std::move(outcome), exec_time, std::move(output)});
    return {};
}

inline RunState make_state(std::uint64_t total, std::uint64_t passed, std::uint64_t failed,
                           std::uint64_t ignored = 0) {
    RunState state;
    state.total = total;
    state.passed = passed;
    state.failed = failed;
    state.ignored = ignored;
    return state;
}

}  // namespace runner::testing
