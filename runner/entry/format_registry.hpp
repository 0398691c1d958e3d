// The registry of report formats: the one place that knows the concrete formats.
#pragma once

#include <cstddef>
#include <memory>

#include <runner/base/output_sink.hpp>
#include <runner/core/report_formatter.hpp>
#include <runner/core/run_options.hpp>

namespace runner {

// What a format is made from.
struct FormatRequest {
    OutputSink& out;
    const RunOptions& options;
    std::size_t bench_name_width = 0;  // the longest benchmark name, for padding
    bool multithreaded = false;
};

// The formatter that shows a run in options.format.
std::unique_ptr<ReportFormatter> make_run_formatter(const FormatRequest& request);

// The formatter that shows a listing in options.format; a format without a listing
// of its own lists as the pretty format does.
std::unique_ptr<ReportFormatter> make_listing_formatter(const FormatRequest& request);

}  // namespace runner
