// The report formatter of a run or a listing, by report format.
#pragma once

#include <cstddef>
#include <memory>

#include "console/console_output.hpp"
#include "console/output_sink.hpp"
#include "run/report_formatter.hpp"
#include "run/run_options.hpp"

namespace runner {

// A formatter together with the console writer it may write through.
class FormatterBox {
public:
    FormatterBox(std::unique_ptr<ConsoleOutput> console, std::unique_ptr<ReportFormatter> formatter)
        : console_(std::move(console)), formatter_(std::move(formatter)) {}
    ReportFormatter& get() { return *formatter_; }

private:
    std::unique_ptr<ConsoleOutput> console_;
    std::unique_ptr<ReportFormatter> formatter_;
};

FormatterBox make_run_formatter(const RunOptions& options, OutputSink& out, std::size_t name_width,
                                bool multithreaded);
FormatterBox make_listing_formatter(ReportFormat format, OutputSink& out);

}  // namespace runner
