// What a report format is: its name on the command line, how the command line and the
// run treat it, and how its formatters are made. The built-in formats are rows of one
// table (runner/formats/format_table.cpp); a program's own format
// (runner/core/reporter.hpp) becomes a row that names it.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include <runner/base/output_sink.hpp>
#include <runner/core/report_formatter.hpp>

namespace runner {

struct RunOptions;      // runner/core/run_options.hpp
struct ReporterFormat;  // runner/core/reporter.hpp

// What a formatter is made from.
struct FormatRequest {
    OutputSink& out;  // the report's bytes: standard output, or what stands for it
    const RunOptions& options;
    std::size_t bench_name_width = 0;  // the longest benchmark name, for padding
    bool multithreaded = false;
};

// Makes the formatter of a run or a listing.
using FormatFactory = std::unique_ptr<ReportFormatter> (*)(const FormatRequest& request);

// One report format, shown on standard output.
struct ReportFormat {
    std::string_view name{};     // as --format takes it
    std::string_view summary{};  // its line under --format in the help text
    bool gated = false;          // accepted only with -Z unstable-options
    // Read by a machine: whatever else would reach standard output goes to standard
    // error instead.
    bool owns_standard_output = false;
    bool quiet = false;       // the format -q selects
    bool shows_times = true;  // false: the help says --report-time shows nothing here
    FormatFactory run = nullptr;
    FormatFactory listing = nullptr;  // null: listed as the table's first format lists
    // A program's own format, whose reporters an adapter feeds; run and listing are
    // then null.
    const ReporterFormat* reporter = nullptr;
};

// The formats a command line may choose from, in the order the help text lists them;
// the first is the one chosen when none is named.
using FormatTable = std::span<const ReportFormat* const>;

}  // namespace runner
