// Report formats and records that a program adds to the built-in ones: the header a
// file that adds one includes beside <runner/runner.hpp>, with the reporter interface
// (runner::Reporter, its events and the run's settings) and the sink it writes to.
// Each is declared in one line and registered while static objects are initialised,
// as cases are:
//
//     RUNNER_REPORT_FORMAT(tap_format, {.name = "tap", .summary = "Output TAP", .run = &make_tap});
//     RUNNER_REPORT_RECORD(annotations, {.run = &make_annotations});
//
// A format is shown on standard output when --format names it, and is listed by
// --help like the built-in ones; a record is fed beside whatever format is shown, as
// the log file is, whenever its factory makes one. Every write of either returns its
// I/O status, and an error ends the run as a failed write of the report does; none
// decides whether the run passed. A program with a main of its own may instead pass
// them in runner::RunnerConfig.
#pragma once

#include <span>

#include <runner/core/case_registry.hpp>
#include <runner/core/reporter.hpp>

namespace runner {

// Adds a format or a record to every run and listing of the program. Each is kept
// by address: give one that lives until the process ends.
void register_report_format(const ReporterFormat& format);
void register_report_record(const ReporterRecord& record);

// What has been registered, in registration order.
std::span<const ReporterFormat* const> registered_formats();
std::span<const ReporterRecord* const> registered_records();

namespace detail {

struct ReporterRegistrar {
    explicit ReporterRegistrar(const ReporterFormat& format) { register_report_format(format); }
    explicit ReporterRegistrar(const ReporterRecord& record) { register_report_record(record); }
};

}  // namespace detail
}  // namespace runner

// Defines the reporter `id` of the given type from an initialiser and registers it.
#define RUNNER_DETAIL_REPORTER(Type, id, ...) \
    static const Type id = __VA_ARGS__;       \
    static const ::runner::detail::ReporterRegistrar RUNNER_DETAIL_CAT(runner_reporter_, id)(id)

// Defines the format `id` from a ReporterFormat initialiser and registers it.
#define RUNNER_REPORT_FORMAT(id, ...) \
    RUNNER_DETAIL_REPORTER(::runner::ReporterFormat, id, __VA_ARGS__)

// Defines the record `id` from a ReporterRecord initialiser and registers it.
#define RUNNER_REPORT_RECORD(id, ...) \
    RUNNER_DETAIL_REPORTER(::runner::ReporterRecord, id, __VA_ARGS__)
