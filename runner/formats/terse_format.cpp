// One character per passing or ignored case; what -q selects.
#include <runner/console/terse_report.hpp>
#include <runner/core/report_format.hpp>
#include <runner/formats/console_target.hpp>

namespace runner {
namespace {

// Same console, name width and multithreading as the pretty run report, but no time options are
// passed.
std::unique_ptr<ReportFormatter> run(const FormatRequest& request) {
    return std::make_unique<TerseReport>(run_console(request), request.bench_name_width,
                                         request.multithreaded);
}

// A listing gets an uncoloured console, zero name width and single-threaded mode.
std::unique_ptr<ReportFormatter> listing(const FormatRequest& request) {
    return std::make_unique<TerseReport>(listing_console(request), 0, false);
}

}  // namespace

// `quiet` marks this as the format -q selects, and `shows_times` declares that it does not show
// times.
extern const ReportFormat terse_format{
    .name = "terse",
    .summary = "Display one character per test",
    .quiet = true,
    .shows_times = false,
    .run = &run,
    .listing = &listing,
};

}  // namespace runner
