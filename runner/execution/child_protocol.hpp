// What a run and the process it starts for one case tell each other: the request
// (which case, which attempt, how to run it), handed to the child in its environment,
// and the result the child sends back on its channel. Both are versioned and encoded
// and decoded here only, so that neither side ever takes garbage for a request or a
// result.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <runner/base/failure_record.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

// The suffixes of the variables a run sets for a case's process; set only by the run.
namespace child_setting {
inline constexpr std::string_view request = "CHILD";          // the encoded request
inline constexpr std::string_view channel = "CHILD_CHANNEL";  // the channel's end
}  // namespace child_setting

struct ChildRequest {
    std::string name;           // the case to run
    std::uint64_t attempt = 0;  // 0 for its first run, 1 for its first retry, ...
    bool measure_time = false;  // the result carries the case's time
    bool note_shown = false;    // the run showed the backtrace note already
    bool operator==(const ChildRequest&) const = default;
};

// "1:{attempt}:{flags}:{name}", the flags 't' (measure time) and 'n' (note shown) in
// that order: a value for the environment, which cannot hold a NUL.
std::string encode_child_request(const ChildRequest& request);

// The request in `text`, or nothing when it is not exactly one request of this
// version: another version, an attempt that is not a plain decimal number, unknown
// or repeated flags.
std::optional<ChildRequest> decode_child_request(std::string_view text);

// The variables that hand `request` to a case's process, the channel's aside.
std::vector<std::pair<std::string, std::string>> child_request_environment(
    const ChildRequest& request);

struct ChildResult {
    TestOutcome outcome = TestOutcome::ok();
    std::optional<std::chrono::nanoseconds> exec_time;
    bool note_written = false;  // the process showed the backtrace note
    FailureRecords failures;    // what the case listed, first first
};

// The frame of `result`; nothing for an outcome a case's process never sends (a
// benchmark's figures: a benchmark runs there as a test).
std::optional<std::string> encode_child_result(const ChildResult& result);

// The result in `bytes`, or nothing when they are not exactly one whole result of
// this version: an unknown outcome or record kind, a message on an outcome without
// one, a negative time, more records kept than a case keeps, records dropped before
// the list was full, a short or long frame.
std::optional<ChildResult> decode_child_result(std::string_view bytes);

}  // namespace runner
