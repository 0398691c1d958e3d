/*
 * Merges the built-in report formats with a program's own reporter formats and records, checks the
 * merged table, and builds the formatters a run or listing uses. Each program format gets a
 * ReportFormat row owned by Reporters::own_rows, whose raw pointers the formats vector holds.
 * Reporters made by a program's factories are wrapped in a ReporterAdapter that reads the shared
 * ReportSettings.
 */
#include <runner/entry/reporters.hpp>

#include <utility>

#include <runner/core/reporter_adapter.hpp>
#include <runner/core/run_options.hpp>

namespace runner {
namespace {

// The row of a program's own format: its name and flags, its reporter beside them.
std::unique_ptr<ReportFormat> row_of(const ReporterFormat& format) {
    // The row copies the format's flags and points back at it through reporter, which make_shown
    // and format_table_error use to reach its factories.
    return std::make_unique<ReportFormat>(ReportFormat{
        .name = format.name,
        .summary = format.summary,
        .gated = format.gated,
        .owns_standard_output = format.owns_standard_output,
        .quiet = format.quiet,
        .shows_times = format.shows_times,
        .reporter = &format,
    });
}

ReporterRequest reporter_request(const FormatRequest& request, const ReportSettings& settings) {
    return {request.out, settings, request.bench_name_width, request.multithreaded};
}

}  // namespace

Reporters gather_reporters(FormatTable builtin, std::span<const ReporterFormat* const> registered,
                           std::span<const ReporterFormat* const> added,
                           std::span<const ReporterRecord* const> registered_records,
                           std::span<const ReporterRecord* const> added_records) {
    Reporters reporters;
    reporters.formats.assign(builtin.begin(), builtin.end());
    for (const auto own : {registered, added}) {
        for (const ReporterFormat* format : own) {
            reporters.own_rows.push_back(row_of(*format));
            // The unique_ptr keeps each row at a fixed address as own_rows grows, so the pointer
            // pushed into formats stays valid.
            reporters.formats.push_back(reporters.own_rows.back().get());
        }
    }
    reporters.records.assign(registered_records.begin(), registered_records.end());
    reporters.records.insert(reporters.records.end(), added_records.begin(), added_records.end());
    return reporters;
}

std::optional<std::string> format_table_error(FormatTable formats) {
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const ReportFormat& format = *formats[i];
        // A program's format is judged by its reporter's run factory and a built-in by its own
        // run; neither needs a listing factory.
        const bool makes_one =
            format.reporter != nullptr ? format.reporter->run != nullptr : format.run != nullptr;
        if (!makes_one)
            return "error: the report format `" + std::string(format.name) + "` makes no formatter";
        // Each format is compared only with earlier ones, so the first repeat in table order is
        // named. A missing factory at a lower index is reported before a repeat found later.
        for (std::size_t j = 0; j < i; ++j)
            if (format.name == formats[j]->name)
                return "error: two report formats are named `" + std::string(format.name) + "`";
    }
    return std::nullopt;
}

std::unique_ptr<ReportFormatter> make_shown(FormatTable formats, const FormatRequest& request,
                                            const ReportSettings& settings, bool listing) {
    const ReportFormat& format = *request.options.format;
    if (format.reporter != nullptr) {
        const ReporterFactory own = listing ? format.reporter->listing : format.reporter->run;
        if (own != nullptr) {
            std::unique_ptr<Reporter> made = own(reporter_request(request, settings));
            // A factory that returns no reporter gives a null formatter, left for the caller to
            // refuse.
            if (made == nullptr)
                return nullptr;
            return std::make_unique<ReporterAdapter>(std::move(made), settings);
        }
    } else if (!listing) {
        return format.run(request);
    } else if (format.listing != nullptr) {
        return format.listing(request);
    }
    // Reached by a program's format without the factory asked for, or a built-in without a
    // listing; the first table entry's listing factory is used.
    return formats.front()->listing(request);
}

IoResult<std::vector<std::unique_ptr<ReportFormatter>>> make_records(
    std::span<const ReporterRecord* const> records, const FormatRequest& request,
    const ReportSettings& settings, bool listing) {
    std::vector<std::unique_ptr<ReportFormatter>> made;
    for (const ReporterRecord* record : records) {
        const RecordFactory factory = listing ? record->listing : record->run;
        // A record without a factory for this mode is skipped. A factory that returns no error and
        // no reporter adds nothing.
        if (factory == nullptr)
            continue;
        IoResult<std::unique_ptr<Reporter>> one = factory(reporter_request(request, settings));
        if (!one)
            return one.error();
        if (one.value() != nullptr)
            made.push_back(std::make_unique<ReporterAdapter>(std::move(one.value()), settings));
    }
    return made;
}

}  // namespace runner
