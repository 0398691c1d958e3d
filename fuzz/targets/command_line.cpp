// The command line as a whole: arguments and environment settings into
// parse_command_line, against a model of the documented rules written here from
// them. Input: a first byte whose bits say which of the eight settings are set, then
// pieces separated by NUL bytes: the values of the set settings in turn, then the
// arguments, program name first. Settings go through the process environment.
// Properties: the outcome (options, help, refusal or fatal setting error) and its
// message are the model's; settings are read exactly when and in the order the rules
// say; the help text names the program and is the only standard output; the log-file
// warning is the only standard error and comes exactly with --logfile; a fatal error
// writes its failure report, ending in its message, before unwinding.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <runner/base/capture.hpp>
#include <runner/base/settings.hpp>
#include <runner/cli/command_line_context.hpp>
#include <runner/cli/command_line_table.hpp>
#include <runner/cli/help_text.hpp>
#include <runner/core/report_format.hpp>
#include <runner/execution/failure_report.hpp>
#include <runner/execution/panic.hpp>
#include <runner/formats/format_table.hpp>
#include <runner/options/scan_arguments.hpp>
#include "support/fuzz_input.hpp"
#include "support/utf8_reference.hpp"

namespace {

using runner::OptionRow;
using runner::RunOptions;
using Args = std::vector<std::string>;

// The full names, with the prefix of a program that chooses none.
const std::array<std::string, 8> setting_names = {
    runner::setting_name(runner::setting::unstable_features),
    runner::setting_name(runner::setting::time_unit),
    runner::setting_name(runner::setting::time_integration),
    runner::setting_name(runner::setting::time_doctest),
    runner::setting_name(runner::setting::shuffle),
    runner::setting_name(runner::setting::shuffle_seed),
    runner::setting_name(runner::setting::no_capture),
    runner::setting_name(runner::setting::threads),
};

// The variables a test engine sets, kept out of every run: only their reads are checked.
const std::array<std::string_view, 5> engine_variables = {
    runner::engine_variable::total_shards,        runner::engine_variable::shard_index,
    runner::engine_variable::shard_status_file,   runner::engine_variable::xml_output_file,
    runner::engine_variable::premature_exit_file,
};

// The built-in format of that name.
const runner::ReportFormat* format_named(std::string_view name) {
    // A linear search of the built-in formats; an unknown name is reported as a violated property,
    // which aborts, so the trailing nullptr only satisfies the return type.
    for (const runner::ReportFormat* format : runner::builtin_formats())
        if (format->name == name)
            return format;
    fuzz::check(false, "no such built-in format");
    return nullptr;
}

// What parse_command_line must do, and which settings it must read on the way.
struct Expected {
    // run expects options, help expects the help text, refused expects a returned message, and
    // fatal expects a Panic carrying the message.
    enum class Kind { run, help, refused, fatal };
    Kind kind = Kind::run;
    std::string message;
    RunOptions options;
    // The setting names in the order the model consults them, engine variables last; compared
    // exactly with what the real lookup records, so order and repeats count.
    std::vector<std::string> reads;
};

// Unsigned decimal parsing with its own error texts: "" gives the empty-string error, one leading
// '+' is dropped so "+" and "++1" give an invalid digit, as does any '-'.
std::variant<std::uint64_t, std::string> number_of(std::string_view text) {
    if (text.empty())
        return std::string("cannot parse integer from empty string");
    if (text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::string("invalid digit found in string");
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::string("invalid digit found in string");
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Checked before multiplying: for "18446744073709551616" the last step has value
        // 1844674407370955161, and 18446744073709551610 exceeds the maximum minus 6, so it is too
        // large, while "18446744073709551615" just fits.
        if (value > std::numeric_limits<std::uint64_t>::max() / 10 ||
            value * 10 > std::numeric_limits<std::uint64_t>::max() - digit)
            return std::string("number too large to fit in target type");
        value = value * 10 + digit;
    }
    return value;
}

// Milliseconds beyond what nanoseconds can hold saturate.
std::chrono::nanoseconds milliseconds(std::uint64_t count) {
    using Rep = std::chrono::nanoseconds::rep;
    // Counts whose product with 1,000,000 would overflow the representation map to
    // nanoseconds::max(); with a 64-bit rep that is anything above 9223372036854 milliseconds.
    if (count > static_cast<std::uint64_t>(std::numeric_limits<Rep>::max() / 1'000'000))
        return std::chrono::nanoseconds::max();
    return std::chrono::nanoseconds(static_cast<Rep>(count) * 1'000'000);
}

// A fatal settings error, as the model's control flow.
struct Fatal {
    // Its own type, so the catch in run() takes only the model's fatal errors.
    std::string message;
};

// The documented rules, step by step, over the scanned arguments and the settings.
class Model {
  public:
    // Keeps references to both arguments, so a Model must not outlive them; expect() builds and
    // runs it in one expression.
    Model(const runner::ParsedArguments& parsed,
          const std::array<std::optional<std::string>, 8>& env)
        : parsed_(parsed), env_(env) {}

    // A refusal or Fatal stops build() midway, so the options stay partly filled and reads list
    // only the settings consulted up to that point, which the entry point still compares.
    Expected run() {
        try {
            if (std::optional<std::string> refusal = build()) {
                expected_.kind = Expected::Kind::refused;
                expected_.message = *refusal;
            }
        } catch (const Fatal& fatal) {
            expected_.kind = Expected::Kind::fatal;
            expected_.message = fatal.message;
        }
        // Moves the result out, so run() gives a meaningful answer only once.
        return std::move(expected_);
    }

  private:
    // Named with the setting that opens it.
    const std::string channel = "the unstable channel (set " + setting_names[0] + ")";

    bool has(OptionRow row) const { return parsed_.occurred(runner::row_index(row)); }
    // Dereferences without a check: call it only for a row for which has() is true.
    std::string value(OptionRow row) const { return *parsed_.first_value(runner::row_index(row)); }

    // Records the read before returning, so an unset setting still counts as read; env_ holds
    // nothing both for unset values and for values that are not UTF-8.
    std::optional<std::string> setting(std::size_t index) {
        expected_.reads.emplace_back(setting_names[index]);
        return env_[index];
    }
    bool switch_on(std::size_t index) {
        const std::optional<std::string> text = setting(index);
        // Set and not exactly "0": "", "00" and "false" all switch on.
        return text && *text != "0";
    }

    // An unset setting leaves out unchanged. "100,200" gives 100 and 200 milliseconds; "1,2,3"
    // splits at the first comma and fails on "2,3"; ",5" fails on the empty first piece; "200,100"
    // breaks the ordering rule. Each failure is fatal, not a refusal.
    void thresholds(std::size_t index, runner::TimeThresholds& out) {
        const std::string name(setting_names[index]);
        const std::optional<std::string> text = setting(index);
        if (!text)
            return;
        const std::size_t comma = text->find(',');
        if (comma == std::string::npos)
            throw Fatal{"Duration variable " + name +
                        " expected to have 2 numbers separated by comma, but got " + *text};
        std::uint64_t parts[2] = {0, 0};
        const std::string pieces[2] = {text->substr(0, comma), text->substr(comma + 1)};
        for (int i = 0; i < 2; ++i) {
            const auto number = number_of(pieces[i]);
            if (!std::holds_alternative<std::uint64_t>(number))
                throw Fatal{"Duration value in variable " + name +
                            " is expected to be a number, but got " + pieces[i]};
            parts[i] = std::get<std::uint64_t>(number);
        }
        if (parts[0] > parts[1])
            throw Fatal{"Test execution warn time should be less or equal to the critical time"};
        out = {milliseconds(parts[0]), milliseconds(parts[1])};
    }

    // The checks run in this order because each early return or throw ends the reads; reordering
    // them changes which settings a case expects to be read.
    std::optional<std::string> build() {
        RunOptions& o = expected_.options;
        bool unstable = false;
        if (has(OptionRow::unstable)) {
            // Any value opens the channel, even "0" or an empty one; only an unset or non-UTF-8
            // setting refuses, and that refusal comes before the value of -Z is looked at.
            if (!setting(0))
                return "the option `Z` is only accepted on " + std::string(channel);
            if (value(OptionRow::unstable) != "unstable-options")
                return std::string("Unrecognized option to `Z`");
            unstable = true;
        }
        static constexpr std::pair<OptionRow, std::string_view> gated[] = {
            {OptionRow::force_run_in_process, "force-run-in-process"},
            {OptionRow::exclude_should_panic, "exclude-should-panic"},
            {OptionRow::fail_fast, "fail-fast"},
            {OptionRow::report_time, "report-time"},
            {OptionRow::ensure_time, "ensure-time"}};
        // The first gated flag present, in the table's order, names the refusal.
        for (const auto& [row, name] : gated) {
            if (has(row) && !unstable)
                return "The \"" + std::string(name) + "\" flag is only accepted on " +
                       std::string(channel) + " with -Z unstable-options";
        }
        // Reached only when each gated flag present came with -Z unstable-options, so the flags
        // are copied as they are.
        o.force_in_process = has(OptionRow::force_run_in_process);
        o.exclude_should_panic = has(OptionRow::exclude_should_panic);
        o.fail_fast = has(OptionRow::fail_fast);
        // Either flag turns timing on, with error_on_excess only for --ensure-time; the three
        // threshold settings are read in turn and any of them may throw.
        if (has(OptionRow::report_time) || has(OptionRow::ensure_time)) {
            runner::TimeOptions time;
            time.error_on_excess = has(OptionRow::ensure_time);
            thresholds(1, time.unit_threshold);
            thresholds(2, time.integration_threshold);
            thresholds(3, time.doctest_threshold);
            o.time_options = time;
        }
        // The flag outranks setting 4, which is read only on the unstable channel without the
        // flag; with neither, shuffle keeps its default and nothing is read.
        if (has(OptionRow::shuffle)) {
            if (!unstable)
                return "The \"shuffle\" flag is only accepted on " + std::string(channel) +
                       " with -Z unstable-options";
            o.shuffle = true;
        } else if (unstable) {
            o.shuffle = switch_on(4);
        }
        // A bad seed in the argument is a refusal quoting number_of's reason, an invalid digit for
        // "-1", while a bad seed in setting 5 is fatal.
        if (has(OptionRow::shuffle_seed)) {
            if (!unstable)
                return "The \"shuffle-seed\" option is only accepted on " + std::string(channel) +
                       " with -Z unstable-options";
            const auto seed = number_of(value(OptionRow::shuffle_seed));
            if (const auto* reason = std::get_if<std::string>(&seed))
                return "argument for --shuffle-seed must be a number (error: " + *reason + ")";
            o.shuffle_seed = std::get<std::uint64_t>(seed);
        } else if (unstable) {
            if (const std::optional<std::string> text = setting(5)) {
                const auto seed = number_of(*text);
                if (!std::holds_alternative<std::uint64_t>(seed))
                    throw Fatal{std::string(setting_names[5]) + " is `" + *text +
                                "`, should be a number."};
                o.shuffle_seed = std::get<std::uint64_t>(seed);
            }
        }
        o.exact_match = has(OptionRow::exact);
        o.list_only = has(OptionRow::list);
        o.skip_filters = parsed_.values(runner::row_index(OptionRow::skip));
        o.run_benchmarks = has(OptionRow::bench);
        // Tests run unless --bench is given without --test.
        o.run_tests = !has(OptionRow::bench) || has(OptionRow::test);
        if (has(OptionRow::logfile))
            o.log_file = value(OptionRow::logfile);
        // Checked only after the settings above were read, so those reads are still expected with
        // this refusal.
        if (has(OptionRow::include_ignored) && has(OptionRow::ignored))
            return std::string(
                "the options --include-ignored and --ignored are mutually exclusive");
        o.ignored_mode = has(OptionRow::include_ignored) ? runner::IgnoredMode::include
                         : has(OptionRow::ignored)       ? runner::IgnoredMode::only
                                                         : runner::IgnoredMode::skip;
        o.filters = parsed_.free_arguments();
        // Short-circuit order matters: setting 6 is read only when neither capture flag occurred,
        // and that read is not gated on the channel.
        o.no_capture = has(OptionRow::nocapture) || has(OptionRow::no_capture) || switch_on(6);
        // An unparsable count quotes number_of's reason and "0" has its own message. The threads
        // setting, index 7, is never consulted by the model, so the comparison of reads requires
        // the parser not to read it either.
        if (has(OptionRow::test_threads)) {
            const auto threads = number_of(value(OptionRow::test_threads));
            if (const auto* reason = std::get_if<std::string>(&threads))
                return "argument for --test-threads must be a number > 0 (error: " + *reason + ")";
            if (std::get<std::uint64_t>(threads) == 0)
                return std::string("argument for --test-threads must not be 0");
            o.test_threads = std::get<std::uint64_t>(threads);
        }
        // "auto" leaves color as it was; any other unknown word is refused with the word quoted.
        if (has(OptionRow::color)) {
            const std::string color = value(OptionRow::color);
            if (color == "always")
                o.color = runner::ColorChoice::always;
            else if (color == "never")
                o.color = runner::ColorChoice::never;
            else if (color != "auto")
                return "argument for --color must be auto, always, or never (was " + color + ")";
        }
        // --quiet only chooses the default; an explicit --format overrides it, and json or junit
        // also need the channel.
        o.format = format_named(has(OptionRow::quiet) ? "terse" : "pretty");
        if (has(OptionRow::format)) {
            const std::string format = value(OptionRow::format);
            if (format == "pretty") {
                o.format = format_named("pretty");
            } else if (format == "terse") {
                o.format = format_named("terse");
            } else if (format == "json" || format == "junit") {
                if (!unstable)
                    return "The \"" + format + "\" format is only accepted on " +
                           std::string(channel) + " with -Z unstable-options";
                o.format = format_named(format);
            } else {
                return "argument for --format must be pretty, terse, json or junit (was " + format +
                       ")";
            }
        }
        o.show_output = has(OptionRow::show_output);
        // A test engine's variables, last; always unset here.
        for (const std::string_view name : engine_variables)
            expected_.reads.emplace_back(name);
        // Only a run gets this far, so refusals and fatal errors expect no engine-variable reads.
        return std::nullopt;
    }

    const runner::ParsedArguments& parsed_;
    const std::array<std::optional<std::string>, 8>& env_;
    Expected expected_;
};

// The program name is skipped before scanning; a scan failure is a refusal with the scanner's
// message and no setting reads, and --help wins over everything the model would check, so it too
// expects no reads.
Expected expect(const Args& args, const std::array<std::optional<std::string>, 8>& env) {
    // An empty argument list gets an empty span, since subspan(1) is out of range on an empty
    // span.
    const std::span<const std::string> rest =
        args.empty() ? std::span<const std::string>() : std::span(args).subspan(1);
    const auto scanned = runner::scan_arguments(runner::command_line_table(), rest);
    Expected expected;
    if (const auto* failure = std::get_if<runner::ScanFailure>(&scanned)) {
        expected.kind = Expected::Kind::refused;
        expected.message = failure->message();
        return expected;
    }
    const auto& parsed = std::get<runner::ParsedArguments>(scanned);
    if (parsed.occurred(runner::row_index(OptionRow::help))) {
        expected.kind = Expected::Kind::help;
        return expected;
    }
    return Model(parsed, env).run();
}

// Compares field by field so that the first differing field is printed before the abort;
// panic_abort must stay false because the model never sets it.
void check_options(const RunOptions& actual, const RunOptions& expected) {
    const auto same = [](bool holds, const char* field) {
        if (!holds) {
            std::fprintf(stderr, "field: %s\n", field);
            fuzz::check(false, "run options differ from the model");
        }
    };
    same(actual.list_only == expected.list_only, "list_only");
    same(actual.filters == expected.filters, "filters");
    same(actual.exact_match == expected.exact_match, "exact_match");
    same(actual.skip_filters == expected.skip_filters, "skip_filters");
    same(actual.ignored_mode == expected.ignored_mode, "ignored_mode");
    same(actual.run_tests == expected.run_tests, "run_tests");
    same(actual.run_benchmarks == expected.run_benchmarks, "run_benchmarks");
    same(actual.exclude_should_panic == expected.exclude_should_panic, "exclude_should_panic");
    same(actual.force_in_process == expected.force_in_process, "force_in_process");
    same(actual.log_file == expected.log_file, "log_file");
    same(actual.no_capture == expected.no_capture, "no_capture");
    same(actual.color == expected.color, "color");
    same(actual.format == expected.format, "format");
    same(actual.shuffle == expected.shuffle, "shuffle");
    same(actual.shuffle_seed == expected.shuffle_seed, "shuffle_seed");
    same(actual.test_threads == expected.test_threads, "test_threads");
    same(actual.time_options == expected.time_options, "time_options");
    same(actual.fail_fast == expected.fail_fast, "fail_fast");
    same(actual.show_output == expected.show_output, "show_output");
    same(!actual.panic_abort, "panic_abort");
}

// The report of an abort on this thread, ending in the message (and, once per
// process, the stack-trace note).
void check_failure_report(const std::string& report, const std::string& message) {
    fuzz::check(report.starts_with("\nthread '") && report.find("' (") != std::string::npos &&
                    report.find(") panicked at ") != std::string::npos,
                "no failure report");
    // For the message "m" the report must end in ":\nm\n", optionally followed by the backtrace
    // note.
    const std::string tail = ":\n" + message + "\n";
    fuzz::check(report.ends_with(tail) || report.ends_with(tail + runner::backtrace_note()),
                "the failure report does not end in the message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without the first byte there is no mask, so empty input tests nothing.
    if (size == 0)
        return 0;
    // Bit i sets setting_names[i]: mask 0x03 with the rest "a\0b\0prog\0--list" gives setting 0
    // "a", setting 1 "b", and the arguments prog and --list.
    const unsigned mask = data[0];
    // A single byte gives no arguments at all; splitting the empty rest would instead give one
    // empty argument.
    std::vector<std::string> pieces = size == 1
                                          ? std::vector<std::string>{}
                                          : fuzz::split(fuzz::as_text(data + 1, size - 1), '\0');
    std::size_t next = 0;
    std::array<std::optional<std::string>, 8> env;
    // putenv with storage of our own: setenv keeps every value it was ever given.
    static std::array<std::string, 8> entries;
    // The process environment outlives each input, so engine variables and all eight settings are
    // cleared every time before the chosen ones are set.
    for (const std::string_view name : engine_variables)
        unsetenv(std::string(name).c_str());
    for (std::size_t i = 0; i < setting_names.size(); ++i) {
        const std::string name(setting_names[i]);
        // Unset before entries[i] is overwritten, so the environment never holds a pointer into a
        // string being replaced.
        unsetenv(name.c_str());
        if ((mask >> i & 1) == 0)
            continue;
        // A set bit with no piece left gets an empty value.
        const std::string value = next < pieces.size() ? pieces[next++] : std::string();
        entries[i] = name + "=" + value;
        putenv(entries[i].data());
        // The process still gets the non-UTF-8 value; only the model treats it as unset.
        if (fuzz::utf8::is_valid(value))
            env[i] = value;  // a value that is not UTF-8 counts as unset
    }
    const Args args(pieces.begin() + static_cast<std::ptrdiff_t>(std::min(next, pieces.size())),
                    pieces.end());

    // The model reads env, not the process environment, so computing it first records nothing in
    // reads.
    const Expected expected = expect(args, env);

    std::vector<std::string> reads;
    // Records each name the parser asks for, in order, then answers from the real process
    // environment.
    const runner::EnvironmentLookup lookup = [&reads](std::string_view name) {
        reads.emplace_back(name);
        return runner::process_environment(name);
    };
    runner::StringSink out, err;
    const auto capture = std::make_shared<runner::CaptureBuffer>();
    std::optional<runner::CommandLineOutcome> outcome;
    std::optional<std::string> fatal;
    {
        // A fatal error's failure report is collected in capture while this scope is open and
        // taken out by close() after it ends.
        const runner::CaptureScope scope(capture);
        try {
            outcome =
                runner::parse_command_line(args, runner::CommandLineContext{lookup, out, err});
        } catch (const runner::Panic& panic) {
            fatal = panic.message();
        }
    }
    const std::string report = capture->close();

    // Compared for every kind, so refusals and help must stop reading settings exactly where the
    // model does.
    fuzz::check(reads == expected.reads, "settings read other than the rules say");
    using Kind = runner::CommandLineOutcome::Kind;
    switch (expected.kind) {
        case Expected::Kind::fatal:
            // An empty optional never equals the message, so a missing Panic fails here.
            fuzz::check(fatal == expected.message, "not the model's fatal error");
            check_failure_report(report, expected.message);
            fuzz::check(out.text().empty() && err.text().empty(), "output before a fatal error");
            return 0;
        case Expected::Kind::help: {
            fuzz::check(outcome && outcome->kind == Kind::help_shown, "help not shown");
            // With no arguments at all, the help text names the program "...".
            const std::string name = args.empty() ? "..." : args[0];
            fuzz::check(out.text().starts_with("Usage: " + name + " [OPTIONS] [FILTERS...]\n") &&
                            out.text() == runner::help_text(name),
                        "not the help text for the program name");
            fuzz::check(!outcome->help_write_error, "writing to memory failed");
            break;
        }
        case Expected::Kind::refused:
            fuzz::check(outcome && outcome->kind == Kind::refused, "not refused");
            fuzz::check(outcome->message == expected.message, "not the model's refusal");
            // A refusal may span lines only when some argument itself contains a newline, which
            // the message could be quoting.
            fuzz::check(outcome->message.find('\n') == std::string::npos ||
                            std::any_of(args.begin(), args.end(),
                                        [](const std::string& arg) {
                                            return arg.find('\n') != std::string::npos;
                                        }),
                        "a refusal of two lines from one-line arguments");
            fuzz::check(out.text().empty(), "output with a refusal");
            break;
        case Expected::Kind::run:
            fuzz::check(outcome && outcome->kind == Kind::run_requested, "no run requested");
            check_options(outcome->options, expected.options);
            fuzz::check(out.text().empty(), "output with a run");
            break;
    }
    // Standard error must hold exactly this warning, with no newline, when a run with a log file
    // is requested, and nothing in every other case that reaches here.
    const bool warned = expected.kind == Expected::Kind::run && expected.options.log_file;
    fuzz::check(err.text() == (warned ? "warning: `--logfile` is deprecated" : ""),
                "the log-file warning is wrong");
    // Fatal errors returned above, so any captured report here is unexpected.
    fuzz::check(report.empty(), "a failure report without a fatal error");
    return 0;
}
