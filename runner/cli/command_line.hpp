// The command line and environment, turned into run options, the help text or a refusal.
#pragma once

#include <span>
#include <string>
#include <variant>

#include <runner/base/io_error.hpp>
#include <runner/core/report_format.hpp>
#include <runner/core/run_options.hpp>
#include <runner/formats/format_table.hpp>

namespace runner {

struct CommandLineOutcome {
    enum class Kind : unsigned char { run_requested, help_shown, refused };
    Kind kind = Kind::run_requested;
    RunOptions options;                       // run_requested
    std::string message;                      // refused: one line, without "error: "
    std::optional<IoError> help_write_error;  // help_shown: writing the help text failed
};

// args: the whole argument list, program name first. May write the help text to
// standard output and the log-file warning to standard error; aborts the main
// thread on an invalid time-threshold or shuffle-seed setting. --format chooses from
// formats.
CommandLineOutcome parse_command_line(std::span<const std::string> args,
                                      FormatTable formats = builtin_formats());

// The number of worker threads when --test-threads is absent: the thread-count
// setting, or the logical processors available to this process. Aborts the main
// thread on an invalid setting.
std::uint64_t default_thread_count();

}  // namespace runner
