/*
 * Builds the runner's option rows from OptionRow, one OptionSpec per enumerator, taking the texts
 * of --format, -q and --report-time from a format table. all_rows walks the enum in order, so a
 * row's position in the vector equals its row_index. command_line_table keeps one table over the
 * built-in formats for scanning. help_table rebuilds the rows for any given formats and drops the
 * deprecated spelling by that same index.
 */
#include <runner/cli/command_line_table.hpp>

#include <cstddef>
#include <string>
#include <vector>

#include <runner/base/settings.hpp>
#include <runner/cli/format_choice.hpp>
#include <runner/cli/unstable_channel.hpp>
#include <runner/formats/format_table.hpp>

namespace runner {
namespace {

// A flag carries no value hint. The braced list fills OptionSpec in member order: short name, long
// name, hint, description, kind.
OptionSpec flag(std::string short_name, std::string long_name, std::string description) {
    return {std::move(short_name), std::move(long_name), "", std::move(description),
            OptionKind::flag};
}

// hint is the value placeholder shown in the help. kind defaults to single, and skip passes
// multiple because that option may be given repeatedly.
OptionSpec valued(std::string short_name, std::string long_name, std::string hint,
                  std::string description, OptionKind kind = OptionKind::single) {
    return {std::move(short_name), std::move(long_name), std::move(hint), std::move(description),
            kind};
}

// Produces "`a`, `b` and\n`c` environment variables.\n" over the three time-setting names, shared
// by the report_time and ensure_time texts.
std::string time_settings_lines() {
    // Appended piece by piece: GCC 12 sees a false overlap in a chain of `+` here.
    std::string text = "`";
    text.append(setting_name(setting::time_unit)).append("`, `");
    text.append(setting_name(setting::time_integration)).append("` and\n`");
    text.append(setting_name(setting::time_doctest)).append("` environment variables.\n");
    return text;
}

// The end of --report-time's text: the formats that show no times.
std::string not_available_for(FormatTable formats) {
    // When every format shows times this returns empty, so the text ends without a note. Otherwise
    // a blank line precedes a note such as "Not available for --format=<name>".
    const std::string untimed = untimed_formats(formats);
    return untimed.empty() ? "" : "\n\nNot available for " + untimed;
}

// One row's option. The switch names every row, and a row it leaves out fails the
// build: OptionRow and the table cannot fall out of step.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
OptionSpec row_option(OptionRow row, FormatTable formats) {
    // Every row returns from its own case; only count breaks out.
    switch (row) {
        case OptionRow::include_ignored:
            return flag("", "include-ignored", "Run ignored and not ignored tests");
        case OptionRow::ignored:
            return flag("", "ignored", "Run only ignored tests");
        case OptionRow::force_run_in_process:
            return flag(
                "", "force-run-in-process",
                "Forces tests to run in-process when panic_abort makes failures end the process");
        case OptionRow::exclude_should_panic:
            return flag("", "exclude-should-panic",
                        "Excludes tests declared to expect a panic (PanicExpectation::expected)");
        case OptionRow::test:
            return flag("", "test", "Run tests and not benchmarks");
        case OptionRow::bench:
            return flag("", "bench", "Run benchmarks instead of tests");
        case OptionRow::list:
            return flag("", "list", "List all tests and benchmarks");
        case OptionRow::fail_fast:
            return flag("", "fail-fast", "Don't start new tests after the first failure");
        case OptionRow::help:
            return flag("h", "help", "Display this message");
        case OptionRow::logfile:
            return valued("", "logfile", "PATH", "Write logs to the specified file (deprecated)");
        case OptionRow::no_capture:
            return flag("", "no-capture",
                        "don't capture stdout/stderr of each task, allow printing directly");
        case OptionRow::test_threads:
            return valued("", "test-threads", "n_threads",
                          "Number of threads used for running tests in parallel");
        case OptionRow::skip:
            return valued(
                "", "skip", "FILTER",
                "Skip tests whose names contain FILTER (this flag can be used multiple times)",
                OptionKind::multiple);
        case OptionRow::quiet:
            // The alias names whichever format quiet_format picks, so it follows the table passed
            // in rather than a fixed name.
            return flag("q", "quiet",
                        "Display one character per test instead of one line. Alias to --format=" +
                            std::string(quiet_format(formats).name));
        case OptionRow::exact:
            return flag("", "exact", "Exactly match filters rather than by substring");
        case OptionRow::color:
            return valued("", "color", "auto|always|never",
                          "Configure coloring of output:\n"
                          "    auto   = colorize if stdout is a tty and tests are run on serially "
                          "(default);\n"
                          "    always = always colorize output;\n"
                          "    never  = never colorize output;\n");
        case OptionRow::format:
            // Both the hint and the description come from formats. help_table with another table
            // therefore changes what --format lists, while command_line_table always uses the
            // built-ins.
            return valued("", "format", format_hint(formats), format_description(formats));
        case OptionRow::show_output:
            return flag("", "show-output", "Show captured stdout of successful tests");
        case OptionRow::unstable:
            // This row has only the short name Z, with the long name empty. The hint
            // "unstable-options" is the value it expects.
            return valued("Z", "", "unstable-options",
                          "Enable the flags offered only on " + unstable_channel() +
                              ":\n"
                              "    unstable-options = Allow use of experimental features");
        case OptionRow::report_time:
            // The literal is joined to std::string values with operator+, and not_available_for's
            // note goes last so it closes the help entry.
            return flag(
                "", "report-time",
                "Show execution time of each test.\n\n"
                "Threshold values for colorized output can be configured via\n" +
                    time_settings_lines() +
                    "\n"
                    "Expected format of environment variable is "
                    "`VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
                    "Durations must be specified in milliseconds, e.g. `500,2000` means that the "
                    "warn time\n"
                    "is 0.5 seconds, and the critical time is 2 seconds." +
                    not_available_for(formats));
        case OptionRow::ensure_time:
            return flag(
                "", "ensure-time",
                "Treat excess of the test execution time limit as error.\n\n"
                "Threshold values for this option can be configured via\n" +
                    time_settings_lines() +
                    "\n"
                    "Expected format of environment variable is "
                    "`VARIABLE=WARN_TIME,CRITICAL_TIME`.\n\n"
                    "`CRITICAL_TIME` here means the limit that should not be exceeded by test.");
        case OptionRow::shuffle:
            return flag("", "shuffle", "Run tests in random order");
        case OptionRow::shuffle_seed:
            return valued("", "shuffle-seed", "SEED",
                          "Run tests in random order; seed the random number generator with SEED");
        case OptionRow::nocapture:
            return flag("", "nocapture", "Deprecated, use `--no-capture`");
        // count is not a row. all_rows stops before it, so the empty spec below is returned only
        // for a value outside the listed rows.
        case OptionRow::count:
            break;
    }
    return {};
}
#pragma GCC diagnostic pop

// Index i becomes OptionRow i, so rows[row_index(r)] is always row r. reserve sizes the vector
// once for all option_row_count rows.
std::vector<OptionSpec> all_rows(FormatTable formats) {
    std::vector<OptionSpec> rows;
    rows.reserve(option_row_count);
    for (std::size_t i = 0; i < option_row_count; ++i)
        rows.push_back(row_option(static_cast<OptionRow>(i), formats));
    return rows;
}

}  // namespace

const OptionTable& command_line_table() {
    // This is a function-local static, built on the first call and kept for the program's life.
    // The language runs its initialization once, even when first calls are concurrent.
    static const OptionTable table(all_rows(builtin_formats()));
    return table;
}

OptionTable help_table(FormatTable formats) {
    std::vector<OptionSpec> rows = all_rows(formats);
    // Erasing by index holds only because all_rows puts each row at its enum position. nocapture
    // is the last row, so no other row shifts.
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row_index(OptionRow::nocapture)));
    return OptionTable(std::move(rows));
}

}  // namespace runner
