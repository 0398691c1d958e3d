// Running one case's body on the calling thread: capture, timing, classification.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <runner/base/capture_buffer.hpp>
#include <runner/core/completed_test.hpp>
#include <runner/core/run_options.hpp>
#include <runner/core/test_types.hpp>
#include <runner/execution/failure_report.hpp>
#include <runner/execution/result_queue.hpp>

namespace runner {

// Runs the body with its output captured (unless no_capture) and timed (when
// time_options is present), classifies how it ended and sends the CompletedTest
// with the failures the case listed, first first (a skip among them). A result is sent even when
// the body ends the thread by cancelling it. The output goes into `capture` when given (the run
// reads it should the case never end), into a buffer of its own otherwise; the calling thread works
// for case id + 1 meanwhile.
void run_case_here(const TestDescriptor& desc, const TestFn& body, std::uint64_t id,
                   bool no_capture, const std::optional<TimeOptions>& time_options,
                   ResultQueue& results, std::shared_ptr<CaptureBuffer> capture = nullptr);

// Runs a benchmark body the same way and sends a bench result with its figures, or
// failed when it aborted.
void run_bench_here(const TestDescriptor& desc, const BenchFn& body, std::uint64_t id,
                    bool no_capture, ResultQueue& results,
                    std::shared_ptr<CaptureBuffer> capture = nullptr);

// Where a case is declared; names the location of aborts that panic() did not raise.
SourceSite declaration_site(const TestDescriptor& desc);

}  // namespace runner
