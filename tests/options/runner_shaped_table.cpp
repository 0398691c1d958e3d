/*
 * Builds the option tables that the scanner and help tests share, from one list of rows that
 * mirrors the runner's command line. Both tables are function-local statics that are built on
 * first use and reused afterwards. The help table is the full list without its last row. row_of
 * maps a canonical name back to its row index in the full table, so tests can query parsed results
 * by name.
 */
#include "options/runner_shaped_table.hpp"

#include <stdexcept>

namespace runner::testing {
namespace {

// Shared middle of the report-time and ensure-time descriptions, spliced in between the sentences
// around it.
constexpr const char* time_settings =
    "`DASHBOARD_TEST_TIME_UNIT`, `DASHBOARD_TEST_TIME_INTEGRATION` and\n"
    "`DASHBOARD_TEST_TIME_DOCTEST` environment variables.\n";

// Each row is short name, long name, value hint, description and kind, and an empty short or long
// name means the row has only the other one. A fresh vector is returned on each call, so both
// tables take their own copy. The hidden row must stay last.
std::vector<OptionSpec> rows() {
    using enum OptionKind;
    return {
        {"", "include-ignored", "", "Run ignored and not ignored tests", flag},
        {"", "ignored", "", "Run only ignored tests", flag},
        {"", "force-run-in-process", "",
         "Forces tests to run in-process when a failing test ends the whole process", flag},
        {"", "exclude-should-panic", "", "Excludes tests marked as expected to fail", flag},
        {"", "test", "", "Run tests and not benchmarks", flag},
        {"", "bench", "", "Run benchmarks instead of tests", flag},
        {"", "list", "", "List all tests and benchmarks", flag},
        {"", "fail-fast", "", "Don't start new tests after the first failure", flag},
        {"h", "help", "", "Display this message", flag},
        {"", "logfile", "PATH", "Write logs to the specified file (deprecated)", single},
        {"", "no-capture", "", "don't capture stdout/stderr of each task, allow printing directly",
         flag},
        {"", "test-threads", "n_threads", "Number of threads used for running tests in parallel",
         single},
        {"", "skip", "FILTER",
         "Skip tests whose names contain FILTER (this flag can be used multiple times)", multiple},
        {"q", "quiet", "",
         "Display one character per test instead of one line. Alias to --format=terse", flag},
        {"", "exact", "", "Exactly match filters rather than by substring", flag},
        {"", "color", "auto|always|never",
         "Configure coloring of output:\n"
         "    auto   = colorize if stdout is a tty and tests are run on serially (default);\n"
         "    always = always colorize output;\n"
         "    never  = never colorize output;\n",
         single},
        {"", "format", "pretty|terse|json|junit",
         "Configure formatting of output:\n"
         "    pretty = Print verbose output;\n"
         "    terse  = Display one character per test;\n"
         "    json   = Output a json document;\n"
         "    junit  = Output a JUnit document\n",
         single},
        {"", "show-output", "", "Show captured stdout of successful tests", flag},
        {"Z", "", "unstable-options",
         "Enable flags only offered on the unstable channel of the toolchain:\n"
         "    unstable-options = Allow use of experimental features",
         single},
        {"", "report-time", "",
         std::string("Show execution time of each test.\n\n") +
             "Threshold values for colorized output can be configured via\n" + time_settings +
             "\nExpected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
             "Durations must be specified in milliseconds, e.g. `500,2000` means that the warn "
             "time\nis 0.5 seconds, and the critical time is 2 seconds.\n\n"
             "Not available for --format=terse",
         flag},
        {"", "ensure-time", "",
         std::string("Treat excess of the test execution time limit as error.\n\n") +
             "Threshold values for this option can be configured via\n" + time_settings +
             "\nExpected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n\n"
             "`CRITICAL_TIME` here means the limit that should not be exceeded by test.\n",
         flag},
        {"", "shuffle", "", "Run tests in random order", flag},
        {"", "shuffle-seed", "SEED",
         "Run tests in random order; seed the random number generator with SEED", single},
        {"", "nocapture", "", "Deprecated, use `--no-capture`", flag},
    };
}

}  // namespace

const OptionTable& runner_shaped_table() {
    // Built once on the first call. Later calls return the same object, so row indices stay stable
    // across tests.
    static const OptionTable table(rows());
    return table;
}

const OptionTable& runner_shaped_help_table() {
    static const OptionTable table = [] {
        std::vector<OptionSpec> shown = rows();
        // Drops nocapture, which works only while it is the final row; a row added after it would
        // be hidden instead.
        shown.pop_back();
        return OptionTable(std::move(shown));
    }();
    return table;
}

std::size_t row_of(const std::string& canonical_name) {
    const OptionTable& table = runner_shaped_table();
    // Linear search by canonical name: "help" gives 8, and "Z", which has no long name, gives 18.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table.canonical_name(i) == canonical_name)
            return i;
    }
    // An unknown name throws rather than returning some row, so a mistyped name fails the calling
    // test.
    throw std::invalid_argument("no row named " + canonical_name);
}

}  // namespace runner::testing
