// How the reports name a case that ran more than once, shared by the console reports
// and the log file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <runner/core/test_types.hpp>

namespace runner {

// " (flaky: passed on attempt 2 of 3)" for a case that passed after `failed_attempts`
// failed ones, with `retries` allowed; " after 3 attempts" for one that failed every
// attempt; empty for a case that ran once.
std::string attempts_note(const TestOutcome& outcome, std::size_t failed_attempts,
                          std::uint32_t retries);

}  // namespace runner
