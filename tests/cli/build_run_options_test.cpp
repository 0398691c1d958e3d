// Options, refusals and fatal settings of the command line, through parse_command_line
// with a controlled environment.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <runner/core/report_format.hpp>
#include <runner/formats/format_table.hpp>
#include "cli/panic_message.hpp"
#include "cli/parse_fixture.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;
using testing::FakeEnvironment;
using testing::panic_message;
using testing::parse;
using Args = std::vector<std::string>;
using Kind = CommandLineOutcome::Kind;

// The environment settings the parser may read, named as the fake environment keys them.
const std::string unstable = "RUNNER_TEST_UNSTABLE_FEATURES";
const std::string time_unit = "RUNNER_TEST_TIME_UNIT";
const std::string time_integration = "RUNNER_TEST_TIME_INTEGRATION";
const std::string time_doctest = "RUNNER_TEST_TIME_DOCTEST";
const std::string shuffle = "RUNNER_TEST_SHUFFLE";
const std::string shuffle_seed = "RUNNER_TEST_SHUFFLE_SEED";
const std::string no_capture = "RUNNER_TEST_NO_CAPTURE";
const std::string total_shards = "TEST_TOTAL_SHARDS";
const std::string shard_index = "TEST_SHARD_INDEX";
const std::string shard_status = "TEST_SHARD_STATUS_FILE";
const std::string xml_output = "XML_OUTPUT_FILE";
const std::string premature_exit = "TEST_PREMATURE_EXIT_FILE";
// Every gate refusal uses this text to say where an unstable option is accepted.
const std::string channel = "the unstable channel (set RUNNER_TEST_UNSTABLE_FEATURES)";

// Arguments with unstable options enabled.
Args with_z(Args args = {}) {
    // The -Z pair goes ahead of the case's own arguments. Passing the gate also needs the unstable
    // setting, which with_unstable adds.
    args.insert(args.begin(), {"-Z", "unstable-options"});
    return args;
}
FakeEnvironment::Values with_unstable(FakeEnvironment::Values env = {}) {
    // An empty value is enough, because only the setting's presence is checked.
    env.emplace(unstable, "");
    return env;
}

// The built-in format of that name.
const ReportFormat* format_named(std::string_view name) {
    // Searches the built-in formats by name in order. A missing name fails the current test and
    // yields nullptr, which no parsed format should equal.
    for (const ReportFormat* format : builtin_formats())
        if (format->name == name)
            return format;
    ADD_FAILURE() << "no format " << name;
    return nullptr;
}

// Paths are compared as strings, so an absent path stays distinct from an empty one: nullopt
// versus "".
std::optional<std::string> path_text(const std::optional<std::filesystem::path>& path) {
    if (!path)
        return std::nullopt;
    return path->string();
}

// Compares the options field by field, so a failure names the field. Shard, engine files and
// measure_times are left to the test that reads the engine settings.
void expect_same_options(const RunOptions& actual, const RunOptions& expected) {
    EXPECT_EQ(actual.list_only, expected.list_only);
    EXPECT_EQ(actual.filters, expected.filters);
    EXPECT_EQ(actual.exact_match, expected.exact_match);
    EXPECT_EQ(actual.skip_filters, expected.skip_filters);
    EXPECT_EQ(actual.ignored_mode, expected.ignored_mode);
    EXPECT_EQ(actual.run_tests, expected.run_tests);
    EXPECT_EQ(actual.run_benchmarks, expected.run_benchmarks);
    EXPECT_EQ(actual.exclude_should_panic, expected.exclude_should_panic);
    EXPECT_EQ(actual.force_in_process, expected.force_in_process);
    EXPECT_EQ(path_text(actual.log_file), path_text(expected.log_file));
    EXPECT_EQ(actual.no_capture, expected.no_capture);
    EXPECT_EQ(actual.color, expected.color);
    EXPECT_EQ(actual.format, expected.format);
    EXPECT_EQ(actual.shuffle, expected.shuffle);
    EXPECT_EQ(actual.shuffle_seed, expected.shuffle_seed);
    EXPECT_EQ(actual.test_threads, expected.test_threads);
    EXPECT_EQ(actual.time_options, expected.time_options);
    EXPECT_EQ(actual.fail_fast, expected.fail_fast);
    EXPECT_EQ(actual.show_output, expected.show_output);
    EXPECT_EQ(actual.panic_abort, expected.panic_abort);
}

// Each argument is put in brackets so empty ones show. For example, {"-", ""} traces as "[-] [] ",
// followed by the settings as name=value.
std::string trace_of(const Args& args, const FakeEnvironment::Values& env) {
    std::string trace;
    for (const auto& arg : args)
        trace += "[" + arg + "] ";
    for (const auto& [name, value] : env)
        trace += name + "=" + value + " ";
    return trace;
}

// Arguments and settings, and the refusal or abort message they give.
struct MessageCase {
    Args args;
    FakeEnvironment::Values env;
    std::string message;
};

struct OptionsCase {
    Args args;
    FakeEnvironment::Values env;
    std::function<void(RunOptions&)> change;  // turns the defaults into the expected options
};

// Each case must be accepted. The expected options start from a default RunOptions with the first
// built-in format, which the defaults test shows to be pretty. The case's change then sets the
// rest.
void expect_options(const std::vector<OptionsCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(trace_of(c.args, c.env));
        const auto parsed = parse(c.args, c.env);
        // The message is streamed so that an unexpected refusal shows its reason.
        ASSERT_EQ(parsed.outcome.kind, Kind::run_requested) << parsed.outcome.message;
        RunOptions expected;
        expected.format = builtin_formats().front();
        c.change(expected);
        expect_same_options(parsed.outcome.options, expected);
    }
}

TEST(BuildRunOptions, DefaultsWithoutArgumentsOrSettings) {
    // With no arguments and no settings, a run is requested with every option at rest, and nothing
    // is written to out or err.
    const auto parsed = parse({});
    ASSERT_EQ(parsed.outcome.kind, Kind::run_requested);
    const RunOptions& o = parsed.outcome.options;
    EXPECT_FALSE(o.list_only);
    EXPECT_TRUE(o.filters.empty());
    EXPECT_FALSE(o.exact_match);
    EXPECT_TRUE(o.skip_filters.empty());
    EXPECT_EQ(o.ignored_mode, IgnoredMode::skip);
    EXPECT_TRUE(o.run_tests);
    EXPECT_FALSE(o.run_benchmarks);
    EXPECT_FALSE(o.exclude_should_panic);
    EXPECT_FALSE(o.force_in_process);
    EXPECT_FALSE(o.log_file.has_value());
    EXPECT_FALSE(o.no_capture);
    EXPECT_EQ(o.color, ColorChoice::auto_);
    EXPECT_EQ(o.format, format_named("pretty"));
    EXPECT_FALSE(o.shuffle);
    EXPECT_FALSE(o.shuffle_seed.has_value());
    EXPECT_FALSE(o.test_threads.has_value());
    EXPECT_FALSE(o.time_options.has_value());
    EXPECT_FALSE(o.fail_fast);
    EXPECT_FALSE(o.show_output);
    EXPECT_FALSE(o.panic_abort);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err, "");
}

// --logfile takes the next token as its value even when it looks like an option. --bench alone
// turns tests off, while adding --test keeps both on. A leading + is accepted by --test-threads.
TEST(BuildRunOptions, PlainOptions) {
    expect_options({
        {{"--include-ignored"}, {}, [](auto& o) { o.ignored_mode = IgnoredMode::include; }},
        {{"--ignored"}, {}, [](auto& o) { o.ignored_mode = IgnoredMode::only; }},
        {{"--list"}, {}, [](auto& o) { o.list_only = true; }},
        {{"--exact"}, {}, [](auto& o) { o.exact_match = true; }},
        {{"--show-output"}, {}, [](auto& o) { o.show_output = true; }},
        {{"--skip", "a", "--skip=b"},
         {},
         [](auto& o) {
             // The separate form and the = form of --skip each add a filter, in the order given.
             o.skip_filters = {"a", "b"};
         }},
        {{"--bench"}, {}, [](auto& o) { o.run_benchmarks = true, o.run_tests = false; }},
        {{"--bench", "--test"}, {}, [](auto& o) { o.run_benchmarks = true; }},
        {{"--test"}, {}, [](auto&) {}},
        {{"--logfile", "--list"}, {}, [](auto& o) { o.log_file = "--list"; }},
        {{"--test-threads=+3"}, {}, [](auto& o) { o.test_threads = 3; }},
        {{"--test-threads", "1"}, {}, [](auto& o) { o.test_threads = 1; }},
        {{"--color", "always"}, {}, [](auto& o) { o.color = ColorChoice::always; }},
        {{"--color=never"}, {}, [](auto& o) { o.color = ColorChoice::never; }},
        {{"--color=auto"}, {}, [](auto&) {}},
    });
}

TEST(BuildRunOptions, FiltersAreTheFreeArgumentsInOrder) {
    expect_options({
        {{"alpha", "--", "--list", "-h"},
         {},
         [](auto& o) {
             // After --, every token is a filter, even one that looks like an option.
             o.filters = {"alpha", "--list", "-h"};
         }},
        {{"-", ""},
         {},
         [](auto& o) {
             // A lone dash and an empty string are filters too.
             o.filters = {"-", ""};
         }},
        {{"b", "--exact", "a"},
         {},
         [](auto& o) {
             // Options placed between filters do not disturb the filters' order.
             o.filters = {"b", "a"}, o.exact_match = true;
         }},
    });
}

// -q picks terse, but an explicit --format given after it wins. json and junit pass only through
// the unstable gate.
TEST(BuildRunOptions, FormatAndQuiet) {
    expect_options({
        {{"-q"}, {}, [](auto& o) { o.format = format_named("terse"); }},
        {{"--quiet"}, {}, [](auto& o) { o.format = format_named("terse"); }},
        {{"-q", "--format", "pretty"}, {}, [](auto&) {}},
        {{"--format=terse"}, {}, [](auto& o) { o.format = format_named("terse"); }},
        {with_z({"--format=json"}), with_unstable(),
         [](auto& o) { o.format = format_named("json"); }},
        {with_z({"-q", "--format=junit"}), with_unstable(),
         [](auto& o) { o.format = format_named("junit"); }},
    });
}

// -Zunstable-options and --Z=unstable-options are accepted spellings. The full u64 range parses as
// a seed, and --shuffle with --shuffle-seed sets both.
TEST(BuildRunOptions, UnstableOptionsSpellingsAndGatedFlags) {
    expect_options({
        {{"-Zunstable-options"}, with_unstable(), [](auto&) {}},
        {{"--Z=unstable-options"}, with_unstable(), [](auto&) {}},
        // Presence of the setting alone counts, whatever it holds.
        {{"-Z", "unstable-options"}, {{unstable, "0"}}, [](auto&) {}},
        {with_z({"--fail-fast"}), with_unstable(), [](auto& o) { o.fail_fast = true; }},
        {with_z({"--force-run-in-process"}), with_unstable(),
         [](auto& o) { o.force_in_process = true; }},
        {with_z({"--exclude-should-panic"}), with_unstable(),
         [](auto& o) { o.exclude_should_panic = true; }},
        {with_z({"--shuffle"}), with_unstable(), [](auto& o) { o.shuffle = true; }},
        {with_z({"--shuffle-seed=0"}), with_unstable(), [](auto& o) { o.shuffle_seed = 0; }},
        {with_z({"--shuffle-seed", "18446744073709551615"}), with_unstable(),
         [](auto& o) { o.shuffle_seed = std::numeric_limits<std::uint64_t>::max(); }},
        {with_z({"--shuffle", "--shuffle-seed=5"}), with_unstable(),
         [](auto& o) { o.shuffle = true, o.shuffle_seed = 5; }},
    });
}

// --report-time gives the default thresholds, and --ensure-time also sets error_on_excess. A
// setting holds warn and critical milliseconds, so "500,2000" gives {500ms, 2s}.
TEST(BuildRunOptions, TimeOptions) {
    const TimeOptions defaults;
    expect_options({
        {with_z({"--report-time"}), with_unstable(), [&](auto& o) { o.time_options = defaults; }},
        {with_z({"--ensure-time"}), with_unstable(),
         [&](auto& o) {
             o.time_options = defaults;
             o.time_options->error_on_excess = true;
         }},
        {with_z({"--report-time"}), with_unstable({{time_unit, "500,2000"}}),
         [&](auto& o) {
             o.time_options = defaults;
             o.time_options->unit_threshold = {500ms, 2s};
         }},
        {with_z({"--report-time", "--ensure-time"}),
         with_unstable({{time_integration, "7,7"}, {time_doctest, "1,2"}}),
         [&](auto& o) {
             // true comes from --ensure-time. The unit threshold keeps its default, while
             // integration and doctest come from their settings.
             o.time_options = TimeOptions{true, defaults.unit_threshold, {7ms, 7ms}, {1ms, 2ms}};
         }},
        // Without a time option the settings are not read, so invalid values go unnoticed.
        {{}, {{time_unit, "2000,500"}, {time_integration, "x"}}, [](auto&) {}},
    });
}

// A switch setting is off only when it holds exactly "0". Empty or any other text, "false"
// included, turns it on, and the option turns it on whatever the setting holds.
TEST(BuildRunOptions, SwitchSettings) {
    expect_options({
        {{}, {{no_capture, "0"}}, [](auto&) {}},
        {{}, {{no_capture, ""}}, [](auto& o) { o.no_capture = true; }},
        {{}, {{no_capture, "false"}}, [](auto& o) { o.no_capture = true; }},
        {{"--no-capture"}, {}, [](auto& o) { o.no_capture = true; }},
        {{"--nocapture"}, {}, [](auto& o) { o.no_capture = true; }},
        {{"--nocapture", "--no-capture"},
         {{no_capture, "0"}},
         [](auto& o) { o.no_capture = true; }},
        {with_z(), with_unstable({{shuffle, "0"}}), [](auto&) {}},
        {with_z(), with_unstable({{shuffle, ""}}), [](auto& o) { o.shuffle = true; }},
        {with_z(), with_unstable({{shuffle_seed, "+42"}}), [](auto& o) { o.shuffle_seed = 42; }},
        // The option wins and the setting is not read, so its invalid value is unnoticed.
        {with_z({"--shuffle-seed=7"}), with_unstable({{shuffle_seed, "nope"}}),
         [](auto& o) { o.shuffle_seed = 7; }},
        // Without unstable options the shuffle settings are ignored, whatever they hold.
        {{}, with_unstable({{shuffle, "1"}, {shuffle_seed, "nope"}}), [](auto&) {}},
    });
}

// Every case must be refused with exactly its message, and nothing may be written to out or err.
// The ordering groups pin which check wins when several fail.
TEST(BuildRunOptions, RefusesTheFirstProblemFound) {
    // Both one-sided shard refusals end with this same advice.
    const std::string both = "set both to run one shard, or neither";
    const std::string shard_index_unset =
        "TEST_TOTAL_SHARDS is set but TEST_SHARD_INDEX is not: " + both;
    // This suffix follows the flag, option or format named at the start of each gate refusal.
    const std::string z_gate = " is only accepted on " + channel + " with -Z unstable-options";
    // A repeat is refused even for a harmless flag like --exact. -Z must be followed by exactly
    // unstable-options, and its = form is refused. The setting without -Z still refuses
    // --fail-fast, and -Z without the setting is refused on -Z itself. Gates follow a fixed order,
    // not argument order: force-run-in-process, then fail-fast, then the time flags, and shuffle
    // before shuffle-seed's value. Then come the ignored clash, --test-threads, --color and
    // --format. The shard index must be strictly below the total, so index 3 of 3 is refused. A
    // premature-exit file does not make up for a missing index.
    const MessageCase cases[] = {
        // Scan failures and repetitions.
        {{"-h", "-h"}, {}, "Option 'help' given more than once"},
        {{"--help", "--verbose"}, {}, "Unrecognized option: 'verbose'"},
        {{"--colour"}, {}, "Unrecognized option: 'colour'"},
        {{"--list=yes"}, {}, "Option 'list' does not take an argument"},
        {{"--test-threads"}, {}, "Argument to option 'test-threads' missing"},
        {{"--exact", "--exact"}, {}, "Option 'exact' given more than once"},
        // The unstable-options gate.
        {{"-Z", "unstable-options"}, {}, "the option `Z` is only accepted on " + channel},
        {{"-Z=unstable-options"}, with_unstable(), "Unrecognized option to `Z`"},
        {{"-Z", "unstable-option"}, with_unstable(), "Unrecognized option to `Z`"},
        {{"--force-run-in-process"}, {}, "The \"force-run-in-process\" flag" + z_gate},
        {{"--exclude-should-panic"}, {}, "The \"exclude-should-panic\" flag" + z_gate},
        {{"--fail-fast"}, with_unstable(), "The \"fail-fast\" flag" + z_gate},
        {{"--report-time"}, {}, "The \"report-time\" flag" + z_gate},
        {{"--ensure-time"}, {}, "The \"ensure-time\" flag" + z_gate},
        {{"--shuffle"}, {}, "The \"shuffle\" flag" + z_gate},
        {{"--shuffle-seed", "1"}, {}, "The \"shuffle-seed\" option" + z_gate},
        {{"--format=json"}, with_unstable(), "The \"json\" format" + z_gate},
        {{"-q", "--format=json"}, {}, "The \"json\" format" + z_gate},
        {{"--format", "junit"}, {}, "The \"junit\" format" + z_gate},
        // Values.
        {with_z({"--shuffle-seed=18446744073709551616"}), with_unstable(),
         "argument for --shuffle-seed must be a number (error: number too large to fit in target "
         "type)"},
        {with_z({"--shuffle-seed="}), with_unstable(),
         "argument for --shuffle-seed must be a number (error: cannot parse integer from empty "
         "string)"},
        {{"--include-ignored", "--ignored"},
         {},
         "the options --include-ignored and --ignored are mutually exclusive"},
        {{"--test-threads", "0"}, {}, "argument for --test-threads must not be 0"},
        {{"--test-threads=+0"}, {}, "argument for --test-threads must not be 0"},
        {{"--test-threads="},
         {},
         "argument for --test-threads must be a number > 0 (error: cannot parse integer from "
         "empty string)"},
        {{"--test-threads=-3"},
         {},
         "argument for --test-threads must be a number > 0 (error: invalid digit found in "
         "string)"},
        {{"--color="}, {}, "argument for --color must be auto, always, or never (was )"},
        {{"--color=Always"},
         {},
         "argument for --color must be auto, always, or never (was Always)"},
        {{"--format=JUnit"},
         {},
         "argument for --format must be pretty, terse, json or junit (was JUnit)"},
        // Order: the earliest check wins.
        {{"--list", "--list", "--verbose"}, {}, "Unrecognized option: 'verbose'"},
        {{"--ensure-time", "--fail-fast", "--force-run-in-process"},
         {},
         "The \"force-run-in-process\" flag" + z_gate},
        {{"--fail-fast", "--report-time"}, {}, "The \"fail-fast\" flag" + z_gate},
        {{"--shuffle-seed=x", "--shuffle"}, {}, "The \"shuffle\" flag" + z_gate},
        {{"--include-ignored", "--ignored", "--shuffle"}, {}, "The \"shuffle\" flag" + z_gate},
        {{"--test-threads=0", "--include-ignored", "--ignored"},
         {},
         "the options --include-ignored and --ignored are mutually exclusive"},
        {{"--color=x", "--test-threads=0"}, {}, "argument for --test-threads must not be 0"},
        {{"--format=x", "--color=y"},
         {},
         "argument for --color must be auto, always, or never (was y)"},
        // A refusal comes before the time settings are read.
        {{"--fail-fast", "--report-time"}, {{time_unit, "bad"}}, "The \"fail-fast\" flag" + z_gate},
        // A test engine's shard pair: both or neither, numbers, the index below the total.
        {{}, {{total_shards, "3"}}, shard_index_unset},
        {{}, {{total_shards, "3"}, {premature_exit, "/x"}}, shard_index_unset},
        {{}, {{shard_index, "0"}}, "TEST_SHARD_INDEX is set but TEST_TOTAL_SHARDS is not: " + both},
        {{},
         {{total_shards, "3"}, {shard_index, "3"}},
         "TEST_SHARD_INDEX must be below " + std::string("TEST_TOTAL_SHARDS (index 3, total 3)")},
        {{},
         {{total_shards, "2"}, {shard_index, "18446744073709551615"}},
         "TEST_SHARD_INDEX must be below TEST_TOTAL_SHARDS (index 18446744073709551615, total 2)"},
        {{}, {{total_shards, "0"}, {shard_index, "0"}}, "TEST_TOTAL_SHARDS must not be 0"},
        {{},
         {{total_shards, "three"}, {shard_index, "0"}},
         "TEST_TOTAL_SHARDS must be a number (error: invalid digit found in string)"},
        {{},
         {{total_shards, "3"}, {shard_index, "-1"}},
         "TEST_SHARD_INDEX must be a number (error: invalid digit found in string)"},
        {{},
         {{total_shards, ""}, {shard_index, ""}},
         "TEST_TOTAL_SHARDS must be a number (error: cannot parse integer from empty string)"},
        {{},
         {{total_shards, "18446744073709551616"}, {shard_index, "0"}},
         "TEST_TOTAL_SHARDS must be a number (error: number too large to fit in target type)"},
        // The command line is refused first.
        {{"--color=x"},
         {{total_shards, "1"}},
         "argument for --color must be auto, always, or never (was x)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(trace_of(c.args, c.env));
        const auto parsed = parse(c.args, c.env);
        EXPECT_EQ(parsed.outcome.kind, Kind::refused);
        EXPECT_EQ(parsed.outcome.message, c.message);
        // A refusal prints nothing itself: the message is handed back in the outcome.
        EXPECT_EQ(parsed.out, "");
        EXPECT_EQ(parsed.err, "");
    }
}

// These settings are fatal instead of refused: parse aborts, and panic_message captures the text.
// Spaces are not trimmed, so "500, 2000" fails on " 2000". Unit, integration and doctest are
// checked in that order.
TEST(BuildRunOptions, InvalidSettingsAbort) {
    const std::string duration_number = "Duration value in variable RUNNER_TEST_TIME_";
    // Fatal settings are read before the command line's values are checked. A bad time unit wins
    // over --color=bad, and a bad seed setting wins over --test-threads=0. An empty seed setting
    // aborts, while an empty --shuffle-seed= is only refused.
    const MessageCase cases[] = {
        {with_z({"--report-time"}), with_unstable({{time_unit, "2000,500"}}),
         "Test execution warn time should be less or equal to the critical time"},
        {with_z({"--ensure-time"}), with_unstable({{time_unit, "500;2000"}}),
         "Duration variable RUNNER_TEST_TIME_UNIT expected to have 2 numbers separated by "
         "comma, but got 500;2000"},
        {with_z({"--report-time"}), with_unstable({{time_unit, "500, 2000"}}),
         duration_number + "UNIT is expected to be a number, but got  2000"},
        // Unit, then integration, then doctest: the first invalid one is reported.
        {with_z({"--report-time"}),
         with_unstable({{time_unit, "1,2"}, {time_integration, "a,1"}, {time_doctest, "b,1"}}),
         duration_number + "INTEGRATION is expected to be a number, but got a"},
        {with_z({"--report-time"}), with_unstable({{time_doctest, "1,b"}}),
         duration_number + "DOCTEST is expected to be a number, but got b"},
        // Fatal settings are met before later refusals.
        {with_z({"--report-time", "--color=bad"}), with_unstable({{time_unit, "x"}}),
         "Duration variable RUNNER_TEST_TIME_UNIT expected to have 2 numbers separated by "
         "comma, but got x"},
        {with_z({"--test-threads=0"}), with_unstable({{shuffle_seed, "-1"}}),
         "RUNNER_TEST_SHUFFLE_SEED is `-1`, should be a number."},
        {with_z(), with_unstable({{shuffle_seed, ""}}),
         "RUNNER_TEST_SHUFFLE_SEED is ``, should be a number."},
        {with_z(), with_unstable({{shuffle_seed, "18446744073709551616"}}),
         "RUNNER_TEST_SHUFFLE_SEED is `18446744073709551616`, should be a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(trace_of(c.args, c.env));
        // The parse result is dropped, because only the abort message matters here.
        EXPECT_EQ(panic_message([&] { (void)parse(c.args, c.env); }), c.message);
    }
}

// A test engine's variables have no option: every run and listing reads them, last.
std::vector<std::string> then_engine(std::vector<std::string> reads) {
    // The five engine variables are appended after whatever the options read, in this fixed order.
    reads.insert(reads.end(),
                 {total_shards, shard_index, shard_status, xml_output, premature_exit});
    return reads;
}

// A setting is read only when no option has decided it: --no-capture spares the no-capture read,
// and --test-threads has no setting. The unstable setting is read only after -Z. With
// --report-time the three time settings come first, then shuffle, seed and no-capture.
TEST(BuildRunOptions, ReadsOnlyTheSettingsTheOptionsLeaveOpen) {
    const struct {
        Args args;
        FakeEnvironment::Values env;
        std::vector<std::string> reads;
    } cases[] = {
        {{}, {}, {no_capture}},
        {{"--no-capture"}, {}, {}},
        {{"--nocapture", "--test-threads=2"}, {}, {}},
        {with_z({"--shuffle", "--shuffle-seed=1", "--nocapture", "--list"}),
         with_unstable(),
         {unstable}},
        {with_z({"--report-time"}),
         with_unstable(),
         {unstable, time_unit, time_integration, time_doctest, shuffle, shuffle_seed, no_capture}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(trace_of(c.args, c.env));
        const auto parsed = parse(c.args, c.env);
        ASSERT_EQ(parsed.outcome.kind, Kind::run_requested) << parsed.outcome.message;
        EXPECT_EQ(parsed.reads, then_engine(c.reads));
    }
}

// The shard and the engine files come from the environment alone, with no arguments.
TEST(BuildRunOptions, TakesATestEnginesShardAndFiles) {
    const struct {
        FakeEnvironment::Values env;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> shard;  // index, total
        EngineFiles files;
    } cases[] = {
        {{}, std::nullopt, {}},
        {{{total_shards, "1"}, {shard_index, "0"}}, std::pair{0, 1}, {}},
        {{{total_shards, "+7"}, {shard_index, "6"}}, std::pair{6, 7}, {}},
        {{{total_shards, "18446744073709551615"}, {shard_index, "18446744073709551614"}},
         std::pair{std::numeric_limits<std::uint64_t>::max() - 1,
                   std::numeric_limits<std::uint64_t>::max()},
         {}},
        {{{shard_status, "s"}, {xml_output, "out/test.xml"}, {premature_exit, "p"}},
         std::nullopt,
         {"s", "out/test.xml", "p"}},
        // An empty value names no file.
        {{{shard_status, ""}, {xml_output, ""}, {premature_exit, ""}}, std::nullopt, {}},
    };
    // Both shard variables accept a leading + and the full u64 range, as long as the index stays
    // below the total, e.g. u64 max minus 1 of u64 max.
    for (const auto& c : cases) {
        SCOPED_TRACE(trace_of({}, c.env));
        const auto parsed = parse({}, c.env);
        ASSERT_EQ(parsed.outcome.kind, Kind::run_requested) << parsed.outcome.message;
        const RunOptions& o = parsed.outcome.options;
        // Presence is compared first, so the shard's fields are read only when one is expected.
        ASSERT_EQ(o.shard.has_value(), c.shard.has_value());
        if (c.shard) {
            EXPECT_EQ(std::pair(o.shard->index, o.shard->total), *c.shard);
        }
        // An empty file setting gives no path, so both sides are nullopt.
        EXPECT_EQ(path_text(o.engine_files.shard_status), path_text(c.files.shard_status));
        EXPECT_EQ(path_text(o.engine_files.xml_output), path_text(c.files.xml_output));
        EXPECT_EQ(path_text(o.engine_files.premature_exit), path_text(c.files.premature_exit));
        // Only the JUnit file needs every case's time.
        EXPECT_EQ(o.measure_times, c.files.xml_output.has_value());
        // Engine settings never turn on time reporting, even when the XML file makes case times
        // measured.
        EXPECT_FALSE(o.time_options.has_value());
    }
}

}  // namespace
}  // namespace runner
