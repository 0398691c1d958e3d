// A JUnit XML document of a run; a listing is the default format's.
#include <runner/core/report_format.hpp>
#include <runner/reports/junit_report.hpp>

namespace runner {
namespace {

std::unique_ptr<ReportFormatter> run(const FormatRequest& request) {
    return std::make_unique<JunitReport>(request.out);
}

}  // namespace

extern const ReportFormat junit_format{
    .name = "junit",
    .summary = "Output a JUnit document",
    .gated = true,
    .owns_standard_output = true,
    .run = &run,
};

}  // namespace runner
