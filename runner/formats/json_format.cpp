// A JSON event stream, one object per line, for runs and listings alike.
#include <runner/core/report_format.hpp>
#include <runner/reports/json_report.hpp>

namespace runner {
namespace {

std::unique_ptr<ReportFormatter> make(const FormatRequest& request) {
    return std::make_unique<JsonReport>(request.out);
}

}  // namespace

extern const ReportFormat json_format{
    .name = "json",
    .summary = "Output a json document",
    .gated = true,
    .owns_standard_output = true,
    .run = &make,
    .listing = &make,
};

}  // namespace runner
