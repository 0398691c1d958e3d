// One line per case: the default format.
#include <optional>

#include <runner/console/pretty_report.hpp>
#include <runner/core/report_format.hpp>
#include <runner/core/run_options.hpp>
#include <runner/formats/console_target.hpp>

namespace runner {
namespace {

// A run report gets the console coloured per the run's options, the request's benchmark name width
// and multithreading, and the run's time options.
std::unique_ptr<ReportFormatter> run(const FormatRequest& request) {
    return std::make_unique<PrettyReport>(run_console(request), request.bench_name_width,
                                          request.multithreaded, request.options.time_options);
}

// A listing gets an uncoloured console, zero name width, single-threaded mode and no time options.
std::unique_ptr<ReportFormatter> listing(const FormatRequest& request) {
    return std::make_unique<PrettyReport>(listing_console(request), 0, false, std::nullopt);
}

}  // namespace

extern const ReportFormat pretty_format{
    .name = "pretty",
    .summary = "Print verbose output",
    .run = &run,
    .listing = &listing,
};

}  // namespace runner
