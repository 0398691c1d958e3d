// A report formatter that records every event as one line of text, for tests
// that observe runs and listings.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <runner/core/completed_test.hpp>
#include <runner/core/report_formatter.hpp>
#include <runner/core/test_types.hpp>

namespace runner::testing {

// One delivered result as a formatter sees it.
struct RecordedResult {
    // The descriptor is stored by value, so it stays valid after the run ends.
    TestDescriptor desc;
    TestOutcome outcome = TestOutcome::ok();
    std::optional<std::chrono::nanoseconds> exec_time;
    std::string output;
    std::vector<FailedAttempt> attempts;  // the failed ones before it
};

// Each callback appends one line to events in call order and returns success, so recording never
// turns into an I/O error for the run.
class RecordingFormatter final : public ReportFormatter {
  public:
    // For example, a run of one passing case ends with "start x", "result x ok" and "run finish".
    std::vector<std::string> events;
    // Outputs and outcomes of results, in delivery order.
    std::vector<RecordedResult> results;
    // Copied from the state at on_run_finish.
    std::uint64_t passed = 0, failed = 0, ignored = 0, measured = 0, filtered_out = 0, total = 0,
                  flaky = 0;
    // These three vectors are filled only by on_run_finish. failure_outputs and failure_messages
    // have the same length, and each index refers to the same failure.
    std::vector<std::string> failure_outputs;
    std::vector<std::optional<std::string>> failure_messages;
    std::vector<std::string> success_outputs;

    IoStatus on_discovery_start() override { return record("discovery start"); }
    // The label follows the name, and " ignored" is added when the descriptor is ignored.
    IoStatus on_test_discovered(const TestDescriptor& desc, std::string_view label) override {
        return record("discovered " + desc.name + " " + std::string(label) +
                      (desc.ignore ? " ignored" : ""));
    }
    IoStatus on_discovery_finish(const ListingCounts& c) override {
        return record("discovery finish " + std::to_string(c.tests) + " " +
                      std::to_string(c.benchmarks) + " " + std::to_string(c.ignored));
    }
    IoStatus on_run_start(std::uint64_t count, std::optional<std::uint64_t> seed) override {
        // The seed is added only when the run has one, as in "run start 3 seed 7".
        return record("run start " + std::to_string(count) +
                      (seed ? " seed " + std::to_string(*seed) : ""));
    }
    IoStatus on_test_start(const TestDescriptor& desc) override {
        return record("start " + desc.name);
    }
    IoStatus on_timeout(const TestDescriptor& desc) override {
        return record("timeout " + desc.name);
    }
    IoStatus on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                       std::optional<std::chrono::nanoseconds> exec_time, std::string_view output,
                       const RunState& state) override {
        // Copies the failed attempts from the state as it stands at delivery, so later retries of
        // other cases do not change what this result recorded.
        results.push_back(
            {desc, outcome, exec_time, std::string(output),
             std::vector<FailedAttempt>(state.attempts.begin(), state.attempts.end())});
        return record("result " + desc.name + " " + outcome_word(outcome));
    }
    // A second call would overwrite the counts but append its failures and successes after the
    // first call's.
    IoStatus on_run_finish(const RunState& state) override {
        passed = state.passed;
        failed = state.failed;
        ignored = state.ignored;
        measured = state.measured;
        filtered_out = state.filtered_out;
        total = state.total;
        flaky = state.flaky;
        for (const CaseOutput& entry : state.failures) {
            failure_outputs.push_back(entry.output);
            failure_messages.push_back(entry.failure_message);
        }
        for (const CaseOutput& entry : state.successes)
            success_outputs.push_back(entry.output);
        return record("run finish");
    }
    // The two times are not recorded, only that the event came.
    IoStatus on_merged_doctests_times(double, double) override { return record("doctest times"); }

    // Only failed_with_message and skipped carry their message into the word. "?" covers any kind
    // value outside the listed cases.
    static std::string outcome_word(const TestOutcome& outcome) {
        switch (outcome.kind()) {
            case TestOutcome::Kind::ok:
                return "ok";
            case TestOutcome::Kind::failed:
                return "failed";
            case TestOutcome::Kind::failed_with_message:
                return "failed: " + outcome.message();
            case TestOutcome::Kind::ignored:
                return "ignored";
            case TestOutcome::Kind::skipped:
                return "skipped: " + outcome.message();
            case TestOutcome::Kind::not_run:
                return "not run";
            case TestOutcome::Kind::bench:
                return "bench";
            case TestOutcome::Kind::time_limit_exceeded:
                return "time limit exceeded";
        }
        return "?";
    }

  private:
    IoStatus record(std::string event) {
        events.push_back(std::move(event));
        return {};
    }
};

}  // namespace runner::testing
