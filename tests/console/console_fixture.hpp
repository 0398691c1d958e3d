// Sinks and hand-made cases for driving the console reports in memory.
#pragma once

#include <cstddef>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <runner/base/output_sink.hpp>
#include <runner/console/console_output.hpp>
#include <runner/core/report_formatter.hpp>
#include <runner/core/run_state.hpp>
#include <runner/core/test_types.hpp>

namespace runner::testing {

// Keeps every write apart, and fails every write from the given one on (0-based).
class RecordingSink final : public OutputSink {
  public:
    explicit RecordingSink(std::optional<std::size_t> fail_from = std::nullopt)
        : fail_from_(fail_from) {}

    IoStatus write(std::string_view bytes) override {
        if (fail_from_ && writes_.size() >= *fail_from_) {
            ++refused_;
            return IoError::from_os(28);
        }
        writes_.emplace_back(bytes);
        return {};
    }
    const std::vector<std::string>& writes() const { return writes_; }
    std::size_t refused() const { return refused_; }
    void clear() { writes_.clear(); }
    std::string text() const {
        std::string all;
        for (const auto& w : writes_)
            all += w;
        return all;
    }

  private:
    std::optional<std::size_t> fail_from_;
    std::vector<std::string> writes_;
    std::size_t refused_ = 0;
};

inline std::string strip_ansi(const std::string& text) {
    static const std::regex sequence("\x1b\\[[0-9;]*m");
    return std::regex_replace(text, sequence, "");
}

inline TestDescriptor make_desc(std::string name, TestKind kind = TestKind::unknown) {
    TestDescriptor desc;
    desc.name = std::move(name);
    desc.kind = kind;
    return desc;
}

inline TestDescriptor bench_desc(std::string name) {
    TestDescriptor desc = make_desc(std::move(name));
    desc.padding = NamePadding::pad_on_right;
    return desc;
}

inline ListingCounts listing_counts(std::uint64_t tests, std::uint64_t benchmarks = 0,
                                    std::uint64_t ignored = 0) {
    ListingCounts counts;
    counts.tests = tests;
    counts.benchmarks = benchmarks;
    counts.ignored = ignored;
    return counts;
}

// Delivers the final result of a case that failed `attempts` first, as a run does: the
// report sees the attempts in the state, then the state counts the result.
inline IoStatus deliver_retried(ReportFormatter& report, RunState& state,
                                const TestDescriptor& desc, TestOutcome outcome, std::string output,
                                std::vector<FailedAttempt> attempts) {
    state.attempts = attempts;
    const IoStatus status = report.on_result(desc, outcome, std::nullopt, output, state);
    state.attempts = {};
    RUNNER_TRY(status);
    state.count(desc,
                {0, std::move(outcome), std::nullopt, std::move(output), std::move(attempts)});
    return {};
}

// A case that printed `first` and failed with "boom", then passed; and one that failed
// three times, the first without a word, the second after printing `second`, the third
// by the time limit.
struct RetriedCases {
    static std::vector<FailedAttempt> flaky_attempts() {
        return {{TestOutcome::failed_with_message("boom"), std::nullopt, "first\n"}};
    }
    static std::vector<FailedAttempt> broken_attempts() {
        return {{TestOutcome::failed(), std::nullopt, ""},
                {TestOutcome::failed_with_message("again <&>"), std::nullopt, "second\n"}};
    }
    static TestOutcome broken_outcome() { return TestOutcome::time_limit_exceeded(); }

    // In a run with two retries, delivers the flaky case, passing with `flaky_output`,
    // then the broken one, ending with `broken_last` after printing "third\n".
    static IoStatus deliver_both(ReportFormatter& report, RunState& state, std::string flaky_output,
                                 TestOutcome broken_last) {
        state.retries = 2;
        RUNNER_TRY(deliver_retried(report, state, make_desc("flaky"), TestOutcome::ok(),
                                   std::move(flaky_output), flaky_attempts()));
        return deliver_retried(report, state, make_desc("broken"), std::move(broken_last),
                               "third\n", broken_attempts());
    }
};

}  // namespace runner::testing
