// The JUnit XML document: the declaration when the run starts, the rest when it
// finishes. Each result is rendered as it arrives, so that the report keeps its own
// elements and no captured output twice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <runner/base/output_sink.hpp>
#include <runner/core/report_formatter.hpp>

namespace runner {

class JunitReport final : public ReportFormatter {
  public:
    explicit JunitReport(OutputSink& out) : out_(out) {}

    IoStatus on_run_start(std::uint64_t count, std::optional<std::uint64_t> shuffle_seed) override;
    IoStatus on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                       std::optional<std::chrono::nanoseconds> exec_time, std::string_view output,
                       const RunState& state) override;
    IoStatus on_run_finish(const RunState& state) override;
    IoStatus on_merged_doctests_times(double total_seconds, double compilation_seconds) override;

    // Repeated runs make one document: each iteration's run adds a <testsuite> of its
    // own, its id the iteration's number from 0, and the end of the iterations ends
    // the document.
    IoStatus on_iteration_start(const Iteration& iteration) override {
        iteration_ = iteration.index - 1;
        return {};
    }
    IoStatus on_iterations_finish() override;

  private:
    // Whether this run's writes open the document, and whether they close it.
    bool opens_document() const { return !iteration_ || *iteration_ == 0; }
    bool closes_document() const { return !iteration_; }

    OutputSink& out_;
    std::optional<std::uint64_t> iteration_;  // none: one run, one document
    std::string testcases_;                   // the <testcase> elements, in arrival order
};

}  // namespace runner
