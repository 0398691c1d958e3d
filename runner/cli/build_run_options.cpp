/*
 * Turns a scanned command line and the environment into RunOptions or the first Refusal.
 * build_run_options makes an OptionsBuilder, whose build runs its steps in a fixed order, each
 * filling options_ or returning a refusal that stops the rest. The -Z step runs first because it
 * sets unstable_, which the gated flags, shuffle, shuffle seed and format steps read. The log-file
 * warning is written only once building has succeeded.
 */
#include <runner/cli/build_run_options.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

#include <runner/base/paths.hpp>
#include <runner/base/settings.hpp>
#include <runner/cli/command_line_table.hpp>
#include <runner/cli/engine_settings.hpp>
#include <runner/cli/format_choice.hpp>
#include <runner/cli/number_rule.hpp>
#include <runner/cli/time_thresholds.hpp>
#include <runner/cli/unstable_channel.hpp>
#include <runner/execution/panic.hpp>

namespace runner {
namespace {

// Shared text for flags that need -Z unstable-options; "shuffle" gives The "shuffle" flag is only
// accepted on, then the name from unstable_channel, then with -Z unstable-options.
std::string gated_flag_refusal(std::string_view name) {
    return "The \"" + std::string(name) + "\" flag is only accepted on " + unstable_channel() +
           " with -Z unstable-options";
}

// Reads the scan result row by row, in the order in which problems are reported.
class OptionsBuilder {
  public:
    // Keeps references to parsed and env, so the builder must not outlive them.
    OptionsBuilder(const ParsedArguments& parsed, const EnvironmentLookup& env, FormatTable formats)
        : parsed_(parsed), env_(env), formats_(formats) {}

    // Returns the first refusal met, or the result of read_engine_settings once every option has
    // been taken; options_ is complete only when that result is empty.
    std::optional<Refusal> build() {
        if (auto refusal = unstable_gate())
            return refusal;
        if (auto refusal = gated_flags())
            return refusal;
        time_options();
        if (auto refusal = shuffle())
            return refusal;
        if (auto refusal = shuffle_seed())
            return refusal;
        plain_flags();
        if (auto value = parsed_.first_value(row_index(OptionRow::logfile)))
            options_.log_file = path_from_utf8(*value);
        if (auto refusal = ignored_mode())
            return refusal;
        options_.filters = parsed_.free_arguments();
        // Either spelling of the flag, or the no-capture setting being enabled, turns capture off.
        options_.no_capture = occurred(OptionRow::nocapture) || occurred(OptionRow::no_capture) ||
                              setting_enabled(env_, setting_name(setting::no_capture));
        if (auto refusal = test_threads())
            return refusal;
        if (auto refusal = color())
            return refusal;
        if (auto refusal = format())
            return refusal;
        options_.show_output = occurred(OptionRow::show_output);
        // Engine settings are read last, from env_, and may still refuse after all options are
        // taken.
        return read_engine_settings(env_, options_);
    }

    RunOptions& options() { return options_; }

  private:
    bool occurred(OptionRow row) const { return parsed_.occurred(row_index(row)); }
    std::optional<std::string> value(OptionRow row) const {
        return parsed_.first_value(row_index(row));
    }

    // No -Z leaves unstable_ false. With -Z, the unstable-features setting only has to be present,
    // and it is checked before the value, so an unknown -Z value without that setting gets the
    // channel refusal.
    std::optional<Refusal> unstable_gate() {
        const std::optional<std::string> z = value(OptionRow::unstable);
        if (!z)
            return std::nullopt;
        if (!env_(setting_name(setting::unstable_features)))
            return Refusal{"the option `Z` is only accepted on " + unstable_channel()};
        if (*z != "unstable-options")
            return Refusal{"Unrecognized option to `Z`"};
        unstable_ = true;
        return std::nullopt;
    }

    std::optional<Refusal> gated_flags() {
        // Without -Z unstable-options the first listed flag that occurred is refused; report-time
        // and ensure-time are checked here although time_options reads them.
        if (!unstable_) {
            for (const OptionRow row :
                 {OptionRow::force_run_in_process, OptionRow::exclude_should_panic,
                  OptionRow::fail_fast, OptionRow::report_time, OptionRow::ensure_time}) {
                if (occurred(row))
                    return Refusal{
                        gated_flag_refusal(command_line_table().canonical_name(row_index(row)))};
            }
        }
        options_.force_in_process = occurred(OptionRow::force_run_in_process);
        options_.exclude_should_panic = occurred(OptionRow::exclude_should_panic);
        options_.fail_fast = occurred(OptionRow::fail_fast);
        return std::nullopt;
    }

    // Time options are set only when --report-time or --ensure-time occurred, and ensure-time also
    // makes excess time an error. Each threshold setting that is present replaces that field's
    // initial value.
    void time_options() {
        const bool ensure = occurred(OptionRow::ensure_time);
        if (!ensure && !occurred(OptionRow::report_time))
            return;
        TimeOptions time;
        time.error_on_excess = ensure;
        if (auto unit = thresholds_from_environment(setting_name(setting::time_unit), env_))
            time.unit_threshold = *unit;
        if (auto integration =
                thresholds_from_environment(setting_name(setting::time_integration), env_))
            time.integration_threshold = *integration;
        if (auto doctest = thresholds_from_environment(setting_name(setting::time_doctest), env_))
            time.doctest_threshold = *doctest;
        options_.time_options = time;
    }

    // Without unstable_ the shuffle setting is never read; with it, the flag forces shuffling and
    // otherwise the setting decides.
    std::optional<Refusal> shuffle() {
        if (occurred(OptionRow::shuffle)) {
            if (!unstable_)
                return Refusal{gated_flag_refusal("shuffle")};
            options_.shuffle = true;
        } else if (unstable_) {
            options_.shuffle = setting_enabled(env_, setting_name(setting::shuffle));
        }
        return std::nullopt;
    }

    // A bad number in the flag becomes a refusal naming the parse error, while a bad shuffle-seed
    // setting calls panic; the setting is read only with unstable_ and no flag, so the flag wins.
    std::optional<Refusal> shuffle_seed() {
        if (const std::optional<std::string> seed = value(OptionRow::shuffle_seed)) {
            if (!unstable_)
                return Refusal{"The \"shuffle-seed\" option is only accepted on " +
                               unstable_channel() + " with -Z unstable-options"};
            const auto parsed = parse_u64(*seed);
            if (const auto* error = std::get_if<NumberError>(&parsed))
                return Refusal{"argument for --shuffle-seed must be a number (error: " +
                               std::string(number_error_reason(*error)) + ")"};
            options_.shuffle_seed = std::get<std::uint64_t>(parsed);
        } else if (unstable_) {
            if (const std::optional<std::string> setting =
                    env_(setting_name(setting::shuffle_seed))) {
                const auto parsed = parse_u64(*setting);
                if (std::holds_alternative<NumberError>(parsed))
                    panic(setting_name(setting::shuffle_seed) + " is `" + *setting +
                          "`, should be a number.");
                options_.shuffle_seed = std::get<std::uint64_t>(parsed);
            }
        }
        return std::nullopt;
    }

    void plain_flags() {
        options_.exact_match = occurred(OptionRow::exact);
        options_.list_only = occurred(OptionRow::list);
        options_.skip_filters = parsed_.values(row_index(OptionRow::skip));
        options_.run_benchmarks = occurred(OptionRow::bench);
        // Tests run unless --bench is given alone: --bench gives only benchmarks, --bench --test
        // gives both, neither gives only tests.
        options_.run_tests = !options_.run_benchmarks || occurred(OptionRow::test);
    }

    // Neither flag gives IgnoredMode::skip; both together are refused rather than one winning.
    std::optional<Refusal> ignored_mode() {
        const bool include = occurred(OptionRow::include_ignored);
        const bool only = occurred(OptionRow::ignored);
        if (include && only)
            return Refusal{"the options --include-ignored and --ignored are mutually exclusive"};
        options_.ignored_mode =
            include ? IgnoredMode::include : (only ? IgnoredMode::only : IgnoredMode::skip);
        return std::nullopt;
    }

    // An absent option leaves test_threads untouched; "4" gives 4, "x" gives the number error, and
    // "0" parses but is refused.
    std::optional<Refusal> test_threads() {
        const std::optional<std::string> threads = value(OptionRow::test_threads);
        if (!threads)
            return std::nullopt;
        const auto parsed = parse_u64(*threads);
        if (const auto* error = std::get_if<NumberError>(&parsed))
            return Refusal{"argument for --test-threads must be a number > 0 (error: " +
                           std::string(number_error_reason(*error)) + ")"};
        const std::uint64_t count = std::get<std::uint64_t>(parsed);
        if (count == 0)
            return Refusal{"argument for --test-threads must not be 0"};
        options_.test_threads = count;
        return std::nullopt;
    }

    // No --color is the same as auto; the comparison is exact, so "Always" is refused.
    std::optional<Refusal> color() {
        const std::optional<std::string> choice = value(OptionRow::color);
        if (!choice || *choice == "auto")
            options_.color = ColorChoice::auto_;
        else if (*choice == "always")
            options_.color = ColorChoice::always;
        else if (*choice == "never")
            options_.color = ColorChoice::never;
        else
            return Refusal{"argument for --color must be auto, always, or never (was " + *choice +
                           ")"};
        return std::nullopt;
    }

    // choose_format weighs --format, --quiet and unstable_ against formats_ and returns either a
    // refusal text or the chosen ReportFormat pointer.
    std::optional<Refusal> format() {
        auto chosen = choose_format(formats_, value(OptionRow::format), occurred(OptionRow::quiet),
                                    unstable_);
        if (auto* refusal = std::get_if<std::string>(&chosen))
            return Refusal{std::move(*refusal)};
        options_.format = std::get<const ReportFormat*>(chosen);
        return std::nullopt;
    }

    const ParsedArguments& parsed_;
    const EnvironmentLookup& env_;
    FormatTable formats_;
    RunOptions options_;
    bool unstable_ = false;
};

}  // namespace

std::variant<RunOptions, Refusal> build_run_options(const ParsedArguments& parsed,
                                                    const EnvironmentLookup& env,
                                                    OutputSink& warnings, FormatTable formats) {
    OptionsBuilder builder(parsed, env, formats);
    if (std::optional<Refusal> refusal = builder.build())
        return *std::move(refusal);
    // Checked on parsed, not options_, so the warning shows whenever --logfile occurred and
    // building succeeded.
    if (parsed.occurred(row_index(OptionRow::logfile))) {
        // The run goes on whether or not the warning could be written.
        [[maybe_unused]] const IoStatus status =
            warnings.write("warning: `--logfile` is deprecated");
    }
    // Moves the options out, since the builder is not used again.
    return std::move(builder.options());
}

}  // namespace runner
