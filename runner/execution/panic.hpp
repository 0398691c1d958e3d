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
    explicit SkipCase(std::string reason) : reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

// Writes the failure report for this thread and throws Panic.
[[noreturn]] void panic(std::string message,
                        std::source_location where = std::source_location::current());

// The same, for a location that is given rather than taken from the call.
[[noreturn]] void panic_at(std::string message, const SourceSite& where);

// "assertion `left == right` failed\n  left: {}\n right: {}".
[[noreturn]] void assert_eq_failed(std::string_view left_debug, std::string_view right_debug,
                                   std::source_location where);

}  // namespace runner

// The assertions: REQUIRE, REQUIRE_EQ and the rest.
#include <runner/execution/assertions.hpp>
