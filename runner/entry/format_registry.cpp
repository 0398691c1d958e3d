/*
 * Maps each ReportFormat to two factories in a fixed table: one builds the formatter for a run,
 * the other for a listing. Console run formatters take color from the run options, and the
 * benchmark padding and thread flag from the request. Listing formatters get no color, no padding
 * and no times. A format missing from the table falls back to the first entry, pretty, and a null
 * listing factory falls back to the pretty listing.
 */
#include <runner/entry/format_registry.hpp>

#include <array>

#include <runner/console/color_rule.hpp>
#include <runner/console/console_output.hpp>
#include <runner/console/pretty_report.hpp>
#include <runner/console/terse_report.hpp>
#include <runner/reports/json_report.hpp>
#include <runner/reports/junit_report.hpp>

namespace runner {
namespace {

using Factory = std::unique_ptr<ReportFormatter> (*)(const FormatRequest&);

struct FormatEntry {
    ReportFormat format;
    Factory run;
    Factory listing;  // null: listed as the pretty format lists
};

ConsoleOutput run_console(const FormatRequest& request) {
    const RunOptions& options = request.options;
    return ConsoleOutput(request.out, use_color_for_run(options.color, options.no_capture, 1));
}

std::unique_ptr<ReportFormatter> pretty_run(const FormatRequest& request) {
    return std::make_unique<PrettyReport>(run_console(request), request.bench_name_width,
                                          request.multithreaded, request.options.time_options);
}

std::unique_ptr<ReportFormatter> pretty_listing(const FormatRequest& request) {
    // A listing shows no color, no benchmark padding and no times: color false, width 0, not
    // multithreaded, no time options.
    return std::make_unique<PrettyReport>(ConsoleOutput(request.out, false), 0, false,
                                          std::nullopt);
}

std::unique_ptr<ReportFormatter> terse_run(const FormatRequest& request) {
    return std::make_unique<TerseReport>(run_console(request), request.bench_name_width,
                                         request.multithreaded);
}

std::unique_ptr<ReportFormatter> terse_listing(const FormatRequest& request) {
    return std::make_unique<TerseReport>(ConsoleOutput(request.out, false), 0, false);
}

std::unique_ptr<ReportFormatter> json(const FormatRequest& request) {
    return std::make_unique<JsonReport>(request.out);
}

std::unique_ptr<ReportFormatter> junit(const FormatRequest& request) {
    return std::make_unique<JunitReport>(request.out);
}

// JSON uses one factory for both modes; junit has no listing, so make_listing_formatter lists it
// as pretty does.
constexpr std::array formats{
    FormatEntry{ReportFormat::pretty, &pretty_run, &pretty_listing},
    FormatEntry{ReportFormat::terse, &terse_run, &terse_listing},
    FormatEntry{ReportFormat::json, &json, &json},
    FormatEntry{ReportFormat::junit, &junit, nullptr},
};

const FormatEntry& entry_of(ReportFormat format) {
    for (const FormatEntry& entry : formats)
        if (entry.format == format)
            return entry;
    // A format with no entry is shown as pretty, the first entry, rather than failing.
    return formats.front();
}

}  // namespace

std::unique_ptr<ReportFormatter> make_run_formatter(const FormatRequest& request) {
    return entry_of(request.options.format).run(request);
}

std::unique_ptr<ReportFormatter> make_listing_formatter(const FormatRequest& request) {
    const Factory listing = entry_of(request.options.format).listing;
    return listing != nullptr ? listing(request) : pretty_listing(request);
}

}  // namespace runner
