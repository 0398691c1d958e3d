// Aborting a check: raise a failure (Panic) that unwinds the thread and carries a
// message. The failure report is written on the aborting thread before unwinding starts.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include <runner/base/panic_exception.hpp>
#include <runner/execution/failure_report.hpp>

namespace runner {

// A case that decides at run time not to run (RUNNER_SKIP): it ends as ignored, with
// this reason as its ignore message.
class SkipCase {
  public:
    explicit SkipCase(std::string reason, SourceSite where = {})
        : reason_(std::move(reason)), where_(where) {}
    const std::string& reason() const { return reason_; }
    const SourceSite& where() const { return where_; }

  private:
    std::string reason_;
    SourceSite where_;
};

// Writes the failure report for this thread and throws Panic.
[[noreturn]] void panic(std::string message,
                        std::source_location where = std::source_location::current());

// The same, for a location that is given rather than taken from the call.
[[noreturn]] void panic_at(std::string message, const SourceSite& where);

// The same, listing the failure for the case as `record` (its kind and what was
// checked) with the message, the RUNNER_INFO lines in scope and the place.
[[noreturn]] void fail_at(FailureRecord record, std::string message, const SourceSite& where);

// Joins the RUNNER_INFO lines in scope to `message`, writes the report and lists the
// failure as fail_at() does, without aborting; returns the message as reported.
std::string report_listed(FailureRecord record, std::string message, const SourceSite& where);

// "assertion `left == right` failed\n  left: {}\n right: {}".
[[noreturn]] void assert_eq_failed(std::string_view left_debug, std::string_view right_debug,
                                   std::source_location where);

}  // namespace runner

// The assertions: REQUIRE, REQUIRE_EQ and the rest.
#include <runner/execution/assertions.hpp>
