// The events of a listing and a run as a program's own reporter receives them: one
// struct per event, passed by const reference, so that an event can gain a field
// without breaking a reporter written before it. A reporter overrides only the events
// it shows; each returns the status of its writes and nothing else, since the run,
// never a reporter, decides whether it passed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include <runner/base/failure_record.hpp>
#include <runner/base/io_error.hpp>
#include <runner/base/output_sink.hpp>
#include <runner/core/completed_test.hpp>
#include <runner/core/report_settings.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

struct ListingStarted {};

struct CaseListed {
    const TestDescriptor& desc;
    std::string_view kind_label{};  // "test" or "benchmark"
};

struct ListingFinished {
    std::uint64_t tests = 0;
    std::uint64_t benchmarks = 0;
    std::uint64_t ignored = 0;
};

// What a run, or an iteration of a repeated run, counted.
struct RunCounts {
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
    std::uint64_t ignored = 0;  // by their declaration
    std::uint64_t skipped = 0;  // by themselves, while they ran
    std::uint64_t not_run = 0;  // never started (fail-fast)
    std::uint64_t measured = 0;
    std::uint64_t filtered_out = 0;
    std::uint64_t flaky = 0;  // passed after failing; counted in passed too
};

struct RunStarted {
    std::uint64_t cases = 0;                      // how many will be reported
    std::optional<std::uint64_t> shuffle_seed{};  // the seed of this run's order, when shuffled
    const ReportSettings& settings;
};

// Iterations of a repeated run, each a run of its own between its start and end.
struct IterationStarted {
    std::uint64_t index = 1;               // from 1
    std::optional<std::uint64_t> total{};  // none: until one fails
    std::optional<std::uint64_t> shuffle_seed{};
};

struct IterationFinished {
    std::uint64_t index = 1;
    std::optional<std::uint64_t> total{};
    std::optional<std::uint64_t> shuffle_seed{};
    RunCounts counts{};
    bool passed = false;
};

struct CaseStarted {
    const TestDescriptor& desc;
};

// A case has run for 60 seconds and goes on.
struct CaseRunningLong {
    const TestDescriptor& desc;
};

struct CaseFinished {
    const TestDescriptor& desc;
    const TestOutcome& outcome;  // kind(), and samples() of a benchmark
    // A failure's message, or the reason a case was ignored, skipped or not run.
    std::string_view message{};
    std::optional<std::chrono::nanoseconds> time{};     // measured with report_time
    std::string_view output{};                          // what the case printed, when captured
    const FailureRecords& failures;                     // of this attempt, first first
    std::span<const FailedAttempt> earlier_attempts{};  // oldest first
    bool flaky = false;                                 // passed after failed attempts
};

struct RunFinished {
    RunCounts counts{};
    std::optional<std::chrono::nanoseconds> time{};
    bool passed = false;  // as the run decided it: no case failed
};

class Reporter {
  public:
    Reporter() = default;
    Reporter(const Reporter&) = delete;
    Reporter& operator=(const Reporter&) = delete;
    virtual ~Reporter() = default;

    virtual IoStatus on_listing_start(const ListingStarted& /*event*/) { return {}; }
    virtual IoStatus on_case_listed(const CaseListed& /*event*/) { return {}; }
    virtual IoStatus on_listing_finish(const ListingFinished& /*event*/) { return {}; }
    virtual IoStatus on_run_start(const RunStarted& /*event*/) { return {}; }
    virtual IoStatus on_iteration_start(const IterationStarted& /*event*/) { return {}; }
    virtual IoStatus on_case_start(const CaseStarted& /*event*/) { return {}; }
    virtual IoStatus on_case_running_long(const CaseRunningLong& /*event*/) { return {}; }
    virtual IoStatus on_case_finish(const CaseFinished& /*event*/) { return {}; }
    virtual IoStatus on_run_finish(const RunFinished& /*event*/) { return {}; }
    virtual IoStatus on_iteration_finish(const IterationFinished& /*event*/) { return {}; }
};

// What a reporter is made from.
struct ReporterRequest {
    OutputSink& out;  // a format's: standard output; a record's: see ReporterRecord
    const ReportSettings& settings;
    std::size_t bench_name_width = 0;  // the longest benchmark name, for padding
    bool multithreaded = false;        // more than one case runs at a time
};

using ReporterFactory = std::unique_ptr<Reporter> (*)(const ReporterRequest& request);

// A report format of a program's own, chosen by --format as a built-in one is.
struct ReporterFormat {
    std::string_view name{};     // as --format takes it
    std::string_view summary{};  // its line under --format in the help text
    bool gated = false;          // accepted only with -Z unstable-options
    // Read by a machine: whatever else would reach standard output goes to standard
    // error instead.
    bool owns_standard_output = false;
    bool quiet = false;       // the format -q selects, when no built-in one is
    bool shows_times = true;  // false: the help says --report-time shows nothing here
    ReporterFactory run = nullptr;
    ReporterFactory listing = nullptr;  // null: listed as the default format lists
};

// Makes a record: a null reporter when this run or listing keeps none, or the error
// that prevented it, which ends the program before anything is reported.
using RecordFactory = IoResult<std::unique_ptr<Reporter>> (*)(const ReporterRequest& request);

// A record fed beside the shown report, as the log file is. Its sink is standard
// output, or standard error when the shown format owns standard output.
struct ReporterRecord {
    RecordFactory run = nullptr;
    RecordFactory listing = nullptr;  // null: a listing keeps none
};

}  // namespace runner
