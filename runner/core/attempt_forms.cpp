/*
 * Builds the suffix a report adds to a case that ran more than once, or an empty string for one
 * that ran once.
 */
#include <runner/core/attempt_forms.hpp>

namespace runner {

std::string attempts_note(const TestOutcome& outcome, std::size_t failed_attempts,
                          std::uint32_t retries) {
    if (failed_attempts == 0)
        return {};
    // Counts the final attempt too: 2 failed attempts give "3".
    const std::string attempts = std::to_string(failed_attempts + 1);
    if (outcome.is_failure())
        return " after " + attempts + " attempts";
    // Widened before adding one, so the largest uint32 retries cannot wrap to zero.
    return " (flaky: passed on attempt " + attempts + " of " +
           std::to_string(std::uint64_t{retries} + 1) + ")";
}

}  // namespace runner
