/*
 * Builds the --help text in three parts: a usage line with the program name, the help_table rows
 * for the given formats laid out by format_usage, and fixed prose about filters, threads, order,
 * capture and test attributes. The prose holds one placeholder, which is replaced by the
 * no-capture setting's name, so the text always matches setting_name.
 */
#include <runner/cli/help_text.hpp>

#include <runner/base/settings.hpp>
#include <runner/cli/command_line_table.hpp>
#include <runner/options/format_usage.hpp>

namespace runner {
namespace {

// The raw string starts with a newline, which puts a blank line between the options and the prose.
// {no_capture} appears once, and help_text replaces only its first occurrence.
constexpr std::string_view after_options = R"(

The FILTER string is tested against the name of all tests, and only those
tests whose names contain the filter are run. Multiple filter strings may
be passed, which will run all tests matching any of the filters.

By default, all tests are run in parallel. This can be altered with the
--test-threads flag when running tests (set it to 1).

By default, the tests are run in alphabetical order. Use --shuffle to run
the tests in random order. Pass the generated "shuffle seed" to
--shuffle-seed to run the tests in the same order again. Note that
--shuffle and --shuffle-seed do not affect whether the tests are run in
parallel.

All tests have their standard output and standard error captured by default.
This can be overridden with the --no-capture flag or by setting the
{no_capture} environment variable to a value other than "0".
Logging is not captured by default.

Test Attributes:

    `TestBody::static_test(fn)`    - Indicates a function is a test to be run. This function
                                     takes no arguments.
    `TestBody::static_bench(fn)`   - Indicates a function is a benchmark to be run. This
                                     function takes one argument, the benchmark context (runner::Bencher&).
    `PanicExpectation::expected()` - This function (also declared with `TestBody::static_test`)
                                     will only pass if the code panics (a failed REQUIRE or an
                                     explicit runner::panic call).
                                     A message may be provided, which the failure string must
                                     contain: `PanicExpectation::expected_with_message("foo")`.
    `ignore = true`                - When applied to a function which is already attributed as a
                                     test, then the test runner will ignore these tests during
                                     normal test runs. Running with --ignored or --include-ignored will run
                                     these tests.
)";

}  // namespace

std::string help_text(std::string_view program_name, FormatTable formats) {
    std::string brief = "Usage: ";
    brief.append(program_name);
    brief.append(" [OPTIONS] [FILTERS...]");
    // help_table leaves out the deprecated --nocapture, so that spelling is accepted when scanning
    // but never listed here.
    std::string text = format_usage(brief, help_table(formats));
    // The no-capture setting's name carries the program's prefix.
    constexpr std::string_view placeholder = "{no_capture}";
    const std::size_t at = after_options.find(placeholder);
    // Appends the text before the placeholder, then the setting name, then the rest after skipping
    // the placeholder's 12 characters.
    text.append(after_options.substr(0, at));
    text.append(setting_name(setting::no_capture));
    text.append(after_options.substr(at + placeholder.size()));
    return text;
}

}  // namespace runner
