#include <runner/entry/reporters.hpp>

#include <runner/core/run_options.hpp>

namespace runner {

Reporters gather_reporters(FormatTable builtin, std::span<const ReportFormat* const> registered,
                           std::span<const ReportFormat* const> added,
                           std::span<const ReportRecord* const> registered_records,
                           std::span<const ReportRecord* const> added_records) {
    Reporters reporters;
    reporters.formats.assign(builtin.begin(), builtin.end());
    reporters.formats.insert(reporters.formats.end(), registered.begin(), registered.end());
    reporters.formats.insert(reporters.formats.end(), added.begin(), added.end());
    reporters.records.assign(registered_records.begin(), registered_records.end());
    reporters.records.insert(reporters.records.end(), added_records.begin(), added_records.end());
    return reporters;
}

std::optional<std::string> format_table_error(FormatTable formats) {
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (formats[i]->run == nullptr)
            return "error: the report format `" + std::string(formats[i]->name) +
                   "` makes no formatter";
        for (std::size_t j = 0; j < i; ++j)
            if (formats[i]->name == formats[j]->name)
                return "error: two report formats are named `" + std::string(formats[i]->name) +
                       "`";
    }
    return std::nullopt;
}

std::unique_ptr<ReportFormatter> make_shown(FormatTable formats, const FormatRequest& request,
                                            bool listing) {
    const ReportFormat& format = *request.options.format;
    if (!listing)
        return format.run(request);
    return (format.listing != nullptr ? format.listing : formats.front()->listing)(request);
}

IoResult<std::vector<std::unique_ptr<ReportFormatter>>> make_records(
    std::span<const ReportRecord* const> records, const FormatRequest& request, bool listing) {
    std::vector<std::unique_ptr<ReportFormatter>> made;
    for (const ReportRecord* record : records) {
        const RecordFactory factory = listing ? record->listing : record->run;
        if (factory == nullptr)
            continue;
        IoResult<std::unique_ptr<ReportFormatter>> one = factory(request);
        if (!one)
            return one.error();
        if (one.value() != nullptr)
            made.push_back(std::move(one.value()));
    }
    return made;
}

}  // namespace runner
