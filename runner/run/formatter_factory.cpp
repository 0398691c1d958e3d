/*
 * Builds the formatter of a run or of a listing by report format. JSON and JUnit formatters write
 * straight to the sink. Pretty and terse ones write through a ConsoleOutput that the returned
 * FormatterBox owns beside them. Because console_ is declared before formatter_, the formatter is
 * destroyed first, while the console it refers to still exists.
 */
#include "run/formatter_factory.hpp"

#include "console/pretty_report.hpp"
#include "console/terse_report.hpp"
#include "reports/json_report.hpp"
#include "reports/junit_report.hpp"

namespace runner {

FormatterBox make_run_formatter(const RunOptions& options, OutputSink& out, std::size_t name_width,
                                bool multithreaded) {
    switch (options.format) {
        case ReportFormat::json:
            // No console is needed, so the box holds null for it.
            return {nullptr, std::make_unique<JsonReport>(out)};
        case ReportFormat::junit:
            return {nullptr, std::make_unique<JunitReport>(out)};
        case ReportFormat::pretty:
        case ReportFormat::terse:
            break;
    }
    // Colour is decided from the colour option and no_capture. The console is created before the
    // report that keeps a reference to it.
    auto console = std::make_unique<ConsoleOutput>(out, use_color_for_run(options.color, options.no_capture, 1));
    std::unique_ptr<ReportFormatter> report;
    if (options.format == ReportFormat::terse)
        report = std::make_unique<TerseReport>(*console, name_width, multithreaded);
    else
        report = std::make_unique<PrettyReport>(*console, name_width, multithreaded, options.time_options);
    // Both move into the box, which keeps the console alive as long as the report.
    return {std::move(console), std::move(report)};
}

// A listing has no colour, no name width, a single thread and no time options.
FormatterBox make_listing_formatter(ReportFormat format, OutputSink& out) {
    if (format == ReportFormat::json)
        return {nullptr, std::make_unique<JsonReport>(out)};
    auto console = std::make_unique<ConsoleOutput>(out, false);
    std::unique_ptr<ReportFormatter> report;
    // Any format but JSON and terse, JUnit included, lists in the pretty form.
    if (format == ReportFormat::terse)
        report = std::make_unique<TerseReport>(*console, 0, false);
    else
        report = std::make_unique<PrettyReport>(*console, 0, false, std::nullopt);
    return {std::move(console), std::move(report)};
}

}  // namespace runner
