#include "cli/help_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace runner {
namespace {

// The whole help text, byte for byte, for the program name "./prog".
constexpr std::string_view expected_help =
    "Usage: ./prog [OPTIONS] [FILTERS...]\n"
    "\n"
    "Options:\n"
    "        --include-ignored \n"
    "                        Run ignored and not ignored tests\n"
    "        --ignored       Run only ignored tests\n"
    "        --force-run-in-process \n"
    "                        Forces tests to run in-process when panic_abort makes\n"
    "                        failures end the process\n"
    "        --exclude-should-panic \n"
    "                        Excludes tests declared to expect a panic\n"
    "                        (PanicExpectation::expected)\n"
    "        --test          Run tests and not benchmarks\n"
    "        --bench         Run benchmarks instead of tests\n"
    "        --list          List all tests and benchmarks\n"
    "        --fail-fast     Don't start new tests after the first failure\n"
    "    -h, --help          Display this message\n"
    "        --logfile PATH  Write logs to the specified file (deprecated)\n"
    "        --no-capture    don't capture stdout/stderr of each task, allow\n"
    "                        printing directly\n"
    "        --test-threads n_threads\n"
    "                        Number of threads used for running tests in parallel\n"
    "        --skip FILTER   Skip tests whose names contain FILTER (this flag can\n"
    "                        be used multiple times)\n"
    "    -q, --quiet         Display one character per test instead of one line.\n"
    "                        Alias to --format=terse\n"
    "        --exact         Exactly match filters rather than by substring\n"
    "        --color auto|always|never\n"
    "                        Configure coloring of output:\n"
    "                        auto = colorize if stdout is a tty and tests are run\n"
    "                        on serially (default);\n"
    "                        always = always colorize output;\n"
    "                        never = never colorize output;\n"
    "        --format pretty|terse|json|junit\n"
    "                        Configure formatting of output:\n"
    "                        pretty = Print verbose output;\n"
    "                        terse = Display one character per test;\n"
    "                        json = Output a json document;\n"
    "                        junit = Output a JUnit document\n"
    "        --show-output   Show captured stdout of successful tests\n"
    "    -Z unstable-options Enable the flags offered only on the unstable channel:\n"
    "                        unstable-options = Allow use of experimental features\n"
    "        --report-time   Show execution time of each test.\n"
    "                        Threshold values for colorized output can be\n"
    "                        configured via\n"
    "                        `DASHBOARD_TEST_TIME_UNIT`,\n"
    "                        `DASHBOARD_TEST_TIME_INTEGRATION` and\n"
    "                        `DASHBOARD_TEST_TIME_DOCTEST` environment variables.\n"
    "                        Expected format of environment variable is\n"
    "                        `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "                        Durations must be specified in milliseconds, e.g.\n"
    "                        `500,2000` means that the warn time\n"
    "                        is 0.5 seconds, and the critical time is 2 seconds.\n"
    "                        Not available for --format=terse\n"
    "        --ensure-time   Treat excess of the test execution time limit as\n"
    "                        error.\n"
    "                        Threshold values for this option can be configured via\n"
    "                        `DASHBOARD_TEST_TIME_UNIT`,\n"
    "                        `DASHBOARD_TEST_TIME_INTEGRATION` and\n"
    "                        `DASHBOARD_TEST_TIME_DOCTEST` environment variables.\n"
    "                        Expected format of environment variable is\n"
    "                        `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "                        `CRITICAL_TIME` here means the limit that should not\n"
    "                        be exceeded by test.\n"
    "        --shuffle       Run tests in random order\n"
    "        --shuffle-seed SEED\n"
    "                        Run tests in random order; seed the random number\n"
    "                        generator with SEED\n"
    "\n"
    "\n"
    "The FILTER string is tested against the name of all tests, and only those\n"
    "tests whose names contain the filter are run. Multiple filter strings may\n"
    "be passed, which will run all tests matching any of the filters.\n"
    "\n"
    "By default, all tests are run in parallel. This can be altered with the\n"
    "--test-threads flag when running tests (set it to 1).\n"
    "\n"
    "By default, the tests are run in alphabetical order. Use --shuffle to run\n"
    "the tests in random order. Pass the generated \"shuffle seed\" to\n"
    "--shuffle-seed to run the tests in the same order again. Note that\n"
    "--shuffle and --shuffle-seed do not affect whether the tests are run in\n"
    "parallel.\n"
    "\n"
    "All tests have their standard output and standard error captured by default.\n"
    "This can be overridden with the --no-capture flag or by setting the\n"
    "DASHBOARD_TEST_NO_CAPTURE environment variable to a value other than \"0\".\n"
    "Logging is not captured by default.\n"
    "\n"
    "Test Attributes:\n"
    "\n"
    "    `TestBody::static_test(fn)`    - Indicates a function is a test to be run. This function\n"
    "                                     takes no arguments.\n"
    "    `TestBody::static_bench(fn)`   - Indicates a function is a benchmark to be run. This\n"
    "                                     function takes one argument, the benchmark context "
    "(runner::Bencher&).\n"
    "    `PanicExpectation::expected()` - This function (also declared with "
    "`TestBody::static_test`)\n"
    "                                     will only pass if the code panics (a failed REQUIRE or "
    "an\n"
    "                                     explicit runner::panic call).\n"
    "                                     A message may be provided, which the failure string "
    "must\n"
    "                                     contain: "
    "`PanicExpectation::expected_with_message(\"foo\")`.\n"
    "    `ignore = true`                - When applied to a function which is already attributed "
    "as a\n"
    "                                     test, then the test runner will ignore these tests "
    "during\n"
    "                                     normal test runs. Running with --ignored or "
    "--include-ignored will run\n"
    "                                     these tests.\n";

TEST(HelpText, IsTheWholeTextByteForByte) {
    EXPECT_EQ(help_text("./prog"), expected_help);
}

TEST(HelpText, UsageLineRepeatsTheProgramNameExactly) {
    for (const std::string name :
         {"...", "", "/opt/my tests/dashboard_layout_tests \xc3\xbc", "C:\\bin\\t.exe"}) {
        SCOPED_TRACE(name);
        const std::string text = help_text(name);
        EXPECT_EQ(text.substr(0, text.find('\n')), "Usage: " + name + " [OPTIONS] [FILTERS...]");
        EXPECT_EQ(text.substr(text.find('\n')),
                  std::string(expected_help.substr(expected_help.find('\n'))));
    }
}

}  // namespace
}  // namespace runner
