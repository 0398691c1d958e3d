/*
 * Files one delivered result into the run's counters and, for most outcomes, into the one list
 * that shows that outcome. The case's output, failure message and earlier attempts move into that
 * entry.
 */
#include <runner/core/run_state.hpp>

namespace runner {

void RunState::count(const TestDescriptor& desc, CompletedTest&& result) {
    Entries* entries = nullptr;
    std::optional<std::string> failure_message;
    switch (result.outcome.kind()) {
        case TestOutcome::Kind::ok:
            ++passed;
            // A pass after failed attempts counts in both passed and flaky, so flaky never exceeds
            // passed.
            if (!result.earlier_attempts.empty()) {
                ++flaky;
                // The failed attempts show in the flaky section, not again with successes.
                flaky_cases.push_back({desc, {}, std::nullopt, std::move(result.earlier_attempts)});
            }
            // Only the successes section shows a passing case: unshown, the list would
            // hold every passing case until the run ends.
            if (show_output)
                entries = &successes;
            break;
        case TestOutcome::Kind::failed:
            ++failed;
            entries = &failures;
            break;
        case TestOutcome::Kind::failed_with_message:
            ++failed;
            entries = &failures;
            failure_message = result.outcome.message();
            break;
        case TestOutcome::Kind::time_limit_exceeded:
            ++failed;
            entries = &time_failures;
            break;
        case TestOutcome::Kind::ignored:
            ++ignored;
            entries = &ignores;
            break;
        // Skipped and not-run cases also raise ignored, so ignored is the sum of all three kinds;
        // run_counts subtracts the two back out.
        case TestOutcome::Kind::skipped:
            ++ignored;
            ++skipped;
            entries = &ignores;
            break;
        case TestOutcome::Kind::not_run:
            ++ignored;
            ++not_run;
            entries = &ignores;
            break;
        // A benchmark raises only measured and gets no entry, so its output is not kept.
        case TestOutcome::Kind::bench:
            ++measured;
            break;
    }
    // entries stays null for a benchmark and for a pass when show_output is off.
    if (entries != nullptr)
        entries->push_back({desc, std::move(result.output), std::move(failure_message),
                            std::move(result.earlier_attempts)});
}

}  // namespace runner
