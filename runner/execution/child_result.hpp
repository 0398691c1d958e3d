// What a case's own process tells the run that started it: the variables that make
// a process of this program run one case, and the result it sends back on its
// channel, framed and versioned so that the run never takes garbage for a result.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <runner/core/test_types.hpp>

namespace runner {

// The suffixes of the variables a run sets for a case's process; set only by the run.
namespace child_setting {
inline constexpr std::string_view name = "CHILD";             // the case's name
inline constexpr std::string_view channel = "CHILD_CHANNEL";  // the channel's end
// Letters: 't' the case's time is measured, 'n' the backtrace note was shown.
inline constexpr std::string_view flags = "CHILD_FLAGS";
}  // namespace child_setting

struct ChildResult {
    TestOutcome outcome = TestOutcome::ok();
    std::optional<std::chrono::nanoseconds> exec_time;
    bool note_written = false;  // the process showed the backtrace note
};

std::string encode_child_result(const ChildResult& result);

// The result in `bytes`, or nothing when they are not exactly one whole result of
// this version: a bench outcome, a message on an outcome without one, a negative
// time, a short or long frame.
std::optional<ChildResult> decode_child_result(std::string_view bytes);

}  // namespace runner
