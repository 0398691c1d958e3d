// Sinks, cases and states for driving the machine-readable reports in memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/output_sink.hpp"
#include "run/run_state.hpp"
#include "run/test_types.hpp"

namespace runner::testing {

// Keeps every write apart; fails every write from the given one on (0-based).
class WriteLog final : public OutputSink {
  public:
    explicit WriteLog(std::optional<std::size_t> fail_from = std::nullopt)
        : fail_from_(fail_from) {}

    IoStatus write(std::string_view bytes) override {
        if (fail_from_ && writes_.size() >= *fail_from_)
            return IoError::from_os(28);
        writes_.emplace_back(bytes);
        return {};
    }
    const std::vector<std::string>& writes() const { return writes_; }
    std::string text() const {
        std::string all;
        for (const auto& w : writes_)
            all += w;
        return all;
    }

  private:
    std::optional<std::size_t> fail_from_;
    std::vector<std::string> writes_;
};

inline constexpr std::string_view grid_name =
    "dashboard_layout_grid_baseline_defines_three_column_shell";
inline constexpr std::string_view defaults_name =
    "dashboard_layout_tests_refresh_and_selection_defaults";
inline constexpr std::string_view program_source = "crates/app/tests/dashboard_layout_tests.cpp";

inline TestDescriptor make_desc(std::string_view name, TestKind kind = TestKind::unknown) {
    TestDescriptor desc;
    desc.name = std::string(name);
    desc.kind = kind;
    return desc;
}

// The two cases of the dashboard program, as its table describes them.
inline TestDescriptor program_case(std::string_view name, std::uint64_t line) {
    TestDescriptor desc = make_desc(name, TestKind::integration);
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
