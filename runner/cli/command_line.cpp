/*
 * Parses a program's arguments into a CommandLineOutcome: scanning against the command-line table,
 * then showing help or building run options. A scan failure and a Refusal both give Kind::refused
 * with the message; help is checked before options are built, so --help wins over any option that
 * build_run_options would refuse.
 */
#include <runner/cli/command_line.hpp>

#include <variant>

#include <runner/cli/build_run_options.hpp>
#include <runner/cli/command_line_context.hpp>
#include <runner/cli/command_line_table.hpp>
#include <runner/cli/help_text.hpp>
#include <runner/options/scan_arguments.hpp>

namespace runner {

CommandLineOutcome parse_command_line(std::span<const std::string> args,
                                      const CommandLineContext& context) {
    // Without arguments the program name shown in help is "..." and nothing is scanned.
    const std::string_view program_name = args.empty() ? "..." : std::string_view(args.front());
    const std::span<const std::string> rest = args.empty() ? args : args.subspan(1);

    CommandLineOutcome outcome;
    auto scanned = scan_arguments(command_line_table(), rest);
    if (const auto* failure = std::get_if<ScanFailure>(&scanned)) {
        outcome.kind = CommandLineOutcome::Kind::refused;
        outcome.message = failure->message();
        return outcome;
    }
    const auto& parsed = std::get<ParsedArguments>(scanned);

    if (parsed.occurred(row_index(OptionRow::help))) {
        outcome.kind = CommandLineOutcome::Kind::help_shown;
        // A failed help write is kept in help_write_error, and the kind stays help_shown.
        if (IoStatus status = context.out.write(help_text(program_name, context.formats)); !status)
            outcome.help_write_error = status.error();
        return outcome;
    }

    auto built = build_run_options(parsed, context.environment, context.err, context.formats);
    if (auto* refusal = std::get_if<Refusal>(&built)) {
        outcome.kind = CommandLineOutcome::Kind::refused;
        outcome.message = std::move(refusal->message);
        return outcome;
    }
    outcome.options = std::move(std::get<RunOptions>(built));
    return outcome;
}

// Writes to descriptors 1 and 2 and reads the process environment.
CommandLineOutcome parse_command_line(std::span<const std::string> args, FormatTable formats) {
    FdSink out(1);
    FdSink err(2);
    return parse_command_line(args, CommandLineContext{process_environment, out, err, formats});
}

}  // namespace runner
