// The JSON event stream: one object per line, written as each event happens.
#pragma once

#include <runner/base/output_sink.hpp>
#include <runner/core/report_formatter.hpp>

namespace runner {

class JsonReport final : public ReportFormatter {
  public:
    explicit JsonReport(OutputSink& out) : out_(out) {}

    RUNNER_REPORT_FORMATTER_OPERATIONS;

  private:
    OutputSink& out_;
};

}  // namespace runner
