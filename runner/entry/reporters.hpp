// The reporters of one program, and making those of a run or a listing: the format
// shown on standard output and the records fed beside it.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <runner/base/io_error.hpp>
#include <runner/core/report_format.hpp>
#include <runner/core/reporter.hpp>

namespace runner {

struct Reporters {
    std::vector<const ReportFormat*> formats;  // the built-in ones first
    std::vector<const ReporterRecord*> records;
    // The rows that stand for a program's own formats in `formats`.
    std::vector<std::unique_ptr<ReportFormat>> own_rows;
};

// The built-in formats, then the registered ones, then those added; the registered
// records, then those added.
Reporters gather_reporters(FormatTable builtin, std::span<const ReporterFormat* const> registered,
                           std::span<const ReporterFormat* const> added,
                           std::span<const ReporterRecord* const> registered_records,
                           std::span<const ReporterRecord* const> added_records);

// The error line of a table that --format could not choose from: two formats of one
// name, or a format that makes no run formatter.
std::optional<std::string> format_table_error(FormatTable formats);

// The formatter that shows a run, or a listing, in request.options.format; a format
// without a listing of its own lists as the table's first does. A program's own
// format is made from `settings`, which must outlive the formatter; null when that
// format's factory made no reporter.
std::unique_ptr<ReportFormatter> make_shown(FormatTable formats, const FormatRequest& request,
                                            const ReportSettings& settings, bool listing);

// The records that a run, or a listing, keeps, in order; the first error of a
// factory instead.
IoResult<std::vector<std::unique_ptr<ReportFormatter>>> make_records(
    std::span<const ReporterRecord* const> records, const FormatRequest& request,
    const ReportSettings& settings, bool listing);

}  // namespace runner
