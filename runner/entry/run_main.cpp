#include <runner/entry/run_main.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include <runner/base/environment.hpp>
#include <runner/base/fatal_events.hpp>
#include <runner/base/io_error.hpp>
#include <runner/base/memory_advice.hpp>
#include <runner/base/output_sink.hpp>
#include <runner/base/process.hpp>
#include <runner/base/standard_fds.hpp>
#include <runner/cli/command_line.hpp>
#include <runner/cli/isolation_setting.hpp>
#include <runner/cli/repeat.hpp>
#include <runner/cli/retries.hpp>
#include <runner/cli/thread_count.hpp>
#include <runner/cli/time_limit.hpp>
#include <runner/core/report_fanout.hpp>
#include <runner/entry/child_mode.hpp>
#include <runner/entry/duplicate_names.hpp>
#include <runner/entry/engine_files.hpp>
#include <runner/entry/repeated_runs.hpp>
#include <runner/entry/reporters.hpp>
#include <runner/entry/user_reporters.hpp>
#include <runner/execution/abort_payload.hpp>
#include <runner/execution/failure_hook.hpp>
#include <runner/execution/failure_report.hpp>
#include <runner/execution/list_cases.hpp>
#include <runner/execution/panic.hpp>
#include <runner/execution/run_cases.hpp>
#include <runner/formats/format_table.hpp>
#include <runner/reports/junit_file_report.hpp>
#include <runner/reports/log_report.hpp>

namespace runner {
namespace {

[[noreturn]] void fail_with(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    (void)FdSink(2).write(line);  // nothing is left to report a failure to
    end_process(101);
}

std::string io_error_line(const IoError& error) {
    return "error: io error when listing tests: " + error.debug() + "\n";
}

[[noreturn]] void fail_with_io_error(const IoError& error) {
    (void)FdSink(2).write(io_error_line(error));  // nothing is left to report a failure to
    end_process(101);
}

// After an event that ended the run early: the reports are complete, or the error
// that stopped them is reported; the process then ends as the event asks.
[[noreturn]] void end_after(const IoStatus& reports, const FatalEvent& event) {
    if (!reports)
        (void)FdSink(2).write(io_error_line(reports.error()));  // the process ends either way
    end_by_fatal_event(event);
}

// Standard output belongs to a machine-read report: whatever else is written to it
// (a case's direct writes, output that is not captured) goes to standard error.
int report_descriptor(const ReportFormat& format) {
    if (!format.owns_standard_output)
        return 1;
    return divert_standard_output().value_or(1);
}

// Where the records a program added write: beside a machine-read report, standard
// error, so that the report stays whole.
int record_descriptor(const ReportFormat& format) {
    return format.owns_standard_output ? 2 : 1;
}

std::size_t longest_bench_name(std::span<const TestCase> cases) {
    std::size_t width = 0;
    for (const TestCase& test : cases)
        if (test.body.is_bench())
            width = std::max(width, test.desc.name.size());
    return width;
}

// The log file, when one is asked for, as a record beside the shown report. Created
// before anything reaches standard output, so that a log that cannot be made ends
// the program first.
std::unique_ptr<LogReport> open_log(const RunOptions& options) {
    if (!options.log_file)
        return nullptr;
    IoResult<std::unique_ptr<LogReport>> log = LogReport::create(*options.log_file);
    if (!log)
        fail_with_io_error(log.error());
    return std::move(log.value());
}

// The JUnit document a test engine asks for, as a record beside the shown report;
// created, like the log, before anything reaches standard output.
std::unique_ptr<JunitFileReport> open_xml_output(const RunOptions& options) {
    if (!options.engine_files.xml_output)
        return nullptr;
    IoResult<std::unique_ptr<JunitFileReport>> xml =
        JunitFileReport::create(*options.engine_files.xml_output);
    if (!xml)
        fail_with_io_error(xml.error());
    return std::move(xml.value());
}

// The settings a program's own reporters see, once the run has settled them.
ReportSettings report_settings(const RunOptions& options, std::uint64_t concurrency,
                               std::optional<Repeat> repeat) {
    return {.color = options.color,
            .report_time = options.time_options.has_value(),
            .time = options.time_options.value_or(TimeOptions{}),
            .shuffle = options.shuffle,
            .shuffle_seed = options.shuffle_seed,
            .settings_prefix = settings_prefix(),
            .format = options.format->name,
            .test_threads = concurrency,
            .retries = options.retries,
            .isolation = options.isolation,
            .repeat = repeat ? repeat->times : 1,
            .no_capture = options.no_capture,
            .show_output = options.show_output};
}

// The shown report; a program's format whose factory made none is refused before
// anything is written, as a table with a format that makes none is.
std::unique_ptr<ReportFormatter> shown_or_fail(std::unique_ptr<ReportFormatter> shown,
                                               const ReportFormat& format) {
    if (shown == nullptr)
        fail_with("error: the report format `" + std::string(format.name) + "` makes no formatter");
    return shown;
}

template <typename Record>
std::vector<ReportFormatter*> records_of(const std::unique_ptr<Record>& record) {
    if (!record)
        return {};
    return {record.get()};
}

// The records a program added, made for this run or listing; an error ends the
// program before anything is reported.
std::vector<std::unique_ptr<ReportFormatter>> open_user_records(const Reporters& reporters,
                                                                const FormatRequest& request,
                                                                const ReportSettings& settings,
                                                                bool listing) {
    IoResult<std::vector<std::unique_ptr<ReportFormatter>>> records =
        make_records(reporters.records, request, settings, listing);
    if (!records)
        fail_with_io_error(records.error());
    return std::move(records.value());
}

// The records a program added follow the shown report: their lines on standard
// output come after the report's, never inside one of them.
std::vector<ReportFormatter*> followers(
    const std::vector<std::unique_ptr<ReportFormatter>>& added) {
    std::vector<ReportFormatter*> records;
    for (const std::unique_ptr<ReportFormatter>& record : added)
        records.push_back(record.get());
    return records;
}

IoStatus list(const RunOptions& options, std::span<const TestCase> cases,
              const Reporters& reporters) {
    const std::unique_ptr<LogReport> log = open_log(options);
    FdSink out(1);
    FdSink beside(record_descriptor(*options.format));
    // A listing runs no case: its thread count is the command line's, or 1.
    const ReportSettings settings =
        report_settings(options, options.test_threads.value_or(1), std::nullopt);
    const std::vector<std::unique_ptr<ReportFormatter>> added =
        open_user_records(reporters, {beside, options}, settings, true);
    const std::unique_ptr<ReportFormatter> shown = shown_or_fail(
        make_shown(reporters.formats, {out, options}, settings, true), *options.format);
    ReportFanout formatter(*shown, records_of(log), {}, true, followers(added));
    return list_cases_with(options, cases, formatter);
}

IoResult<bool> run(RunOptions options, std::span<const TestCase> cases, const Reporters& reporters,
                   const RunnerConfig& config) {
    share_one_heap();
    // Settled before anything of the run is written: an invalid thread-count,
    // time-limit, retries, isolation or repeat setting ends the run here.
    const std::uint64_t concurrency =
        options.test_threads ? *options.test_threads : default_thread_count();
    options.case_time_limit = case_time_limit(process_environment);
    options.retries = retry_count(process_environment, config.retries);
    options.isolation = isolation_setting(process_environment, config.isolation);
    const std::optional<Repeat> repeat = repeat_setting(process_environment);
    const std::unique_ptr<LogReport> log = open_log(options);
    const std::unique_ptr<JunitFileReport> xml = open_xml_output(options);
    FdSink out(report_descriptor(*options.format));
    FdSink beside(record_descriptor(*options.format));
    const std::size_t bench_name_width = longest_bench_name(cases);
    const ReportSettings settings = report_settings(options, concurrency, repeat);
    const std::vector<std::unique_ptr<ReportFormatter>> added = open_user_records(
        reporters, {beside, options, bench_name_width, concurrency > 1}, settings, false);
    const std::unique_ptr<ReportFormatter> shown = shown_or_fail(
        make_shown(reporters.formats, {out, options, bench_name_width, concurrency > 1}, settings,
                   false),
        *options.format);
    ReportFanout formatter(*shown, records_of(log), records_of(xml),
                           options.time_options.has_value(), followers(added));
    if (!repeat)
        return run_cases_over(options, cases, formatter, concurrency, {}, &end_after);
    return run_repeated(options, cases, concurrency, *repeat,
                        {formatter, options.format->owns_standard_output ? nullptr : &out, beside},
                        &end_after);
}

}  // namespace

void run_main(std::span<const std::string> args, std::span<const TestCase> cases,
              const RunnerConfig& config) {
    // A process the run started for one case runs it, whatever its command line says.
    run_case_if_child(cases);
    // A closed reader must surface as a BrokenPipe error, not end the process.
    ignore_broken_pipe_signal();
    reserve_standard_fds();

    const Reporters reporters =
        gather_reporters(builtin_formats(), registered_formats(), config.formats,
                         registered_records(), config.records);
    if (std::optional<std::string> error = format_table_error(reporters.formats))
        fail_with(*error);
    CommandLineOutcome outcome = parse_command_line(args, reporters.formats);
    switch (outcome.kind) {
        case CommandLineOutcome::Kind::refused:
            fail_with("error: " + outcome.message);
        case CommandLineOutcome::Kind::help_shown:
            if (outcome.help_write_error)
                fail_with_io_error(*outcome.help_write_error);
            return;
        case CommandLineOutcome::Kind::run_requested:
            break;
    }
    // Before anything is listed or run: a name must select one case.
    if (std::optional<std::string> error = duplicate_name_error(cases))
        fail_with(*error);
    const RunOptions& options = outcome.options;
    if (IoStatus status = mark_engine_start(options.engine_files); !status)
        fail_with_io_error(status.error());

    if (options.list_only) {
        if (IoStatus status = list(options, cases, reporters); !status)
            fail_with_io_error(status.error());
        if (IoStatus status = mark_engine_normal_end(options.engine_files); !status)
            fail_with_io_error(status.error());
        return;
    }

    if (!options.no_capture)
        install_process_ending_hook();
    IoResult<bool> result = run(options, cases, reporters, config);
    restore_default_failure_reporting();
    if (!result)
        fail_with_io_error(result.error());
    if (IoStatus status = mark_engine_normal_end(options.engine_files); !status)
        fail_with_io_error(status.error());
    if (!result.value())
        end_process(101);
}

void run_static_table(std::span<const TestCase> table, const RunnerConfig& config) {
    set_settings_prefix(config.settings_prefix);
    const std::vector<std::string> args = process_arguments();
    try {
        run_main(args, table, config);
    } catch (const Panic&) {
        // An abort on the main thread: its failure report is already written.
        end_process(101);
    } catch (...) {
        // An exception that no panic raised: report it where it was caught.
        const std::source_location here = std::source_location::current();
        report_failure({here.file_name(), here.line(), here.column()},
                       AbortPayload::from_current_exception().report_message());
        end_process(101);
    }
}

void run_main(std::span<const std::string> args, std::vector<TestCase> cases,
              const RunnerConfig& config) {
    // Never destroyed: a worker the run let go of may still run its case as the
    // process ends.
    static std::vector<TestCase>& kept = *new std::vector<TestCase>;
    kept = std::move(cases);
    run_main(args, std::span<const TestCase>(kept), config);
}

}  // namespace runner
