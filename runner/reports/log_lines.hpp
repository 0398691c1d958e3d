// The lines of the log file: one per result of a run, one per case of a listing.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <runner/core/test_types.hpp>

namespace runner {

// "{word} {name}", then " <{seconds}s>" with three decimals when timed, and a line feed.
// The name and any message are written unchanged. The note of a case that ran more than
// once follows the word, before a failure's message.
std::string result_log_line(const TestDescriptor& desc, const TestOutcome& outcome,
                            std::optional<std::chrono::nanoseconds> exec_time,
                            std::string_view attempts = {});

// "{kind_label} {name}" and a line feed.
std::string listing_log_line(const TestDescriptor& desc, std::string_view kind_label);

}  // namespace runner
