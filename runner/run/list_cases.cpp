/*
 * Lists the selected cases without running them. list_cases writes to standard output through the
 * listing formatter of the chosen format. list_cases_with feeds any formatter the discovery start,
 * one discovery per case and the finish with counts, and writes the optional log file beside it.
 */
#include "run/list_cases.hpp"

#include <string_view>

#include "reports/log_lines.hpp"
#include "run/formatter_factory.hpp"
#include "run/select_cases.hpp"

namespace runner {

IoStatus list_cases(const RunOptions& options, std::vector<TestCase> cases) {
    FdSink out(1);
    FormatterBox formatter = make_listing_formatter(options.format, out);
    return list_cases_with(options, std::move(cases), formatter.get());
}

IoStatus list_cases_with(const RunOptions& options, std::vector<TestCase> cases,
                         ReportFormatter& formatter) {
    ListingCounts counts;
    // The log file is created before the formatter sees anything, so a file that cannot be created
    // ends the listing with no output.
    if (options.log_file) {
        IoResult<LogFile> log = LogFile::create(*options.log_file);
        if (!log)
            return log.error();
        counts.log_writer.emplace(std::move(log.value()));
    }
    RUNNER_TRY(formatter.on_discovery_start());
    for (const TestCase& test : select_cases(options, std::move(cases))) {
        const bool bench = test.body.is_bench();
        const std::string_view label = bench ? "benchmark" : "test";
        // Each case counts as a test or a benchmark, and an ignored one also adds to ignored. Two
        // ignored tests give tests 2 and ignored 2.
        ++(bench ? counts.benchmarks : counts.tests);
        if (test.desc.ignore)
            ++counts.ignored;
        // The formatter gets each case before the log file does.
        RUNNER_TRY(formatter.on_test_discovered(test.desc, label));
        if (counts.log_writer)
            RUNNER_TRY(counts.log_writer->write(listing_log_line(test.desc, label)));
    }
    // The counts carry the log writer too, so the file stays open until the formatter has
    // finished.
    return formatter.on_discovery_finish(counts);
}

}  // namespace runner
