// Parsing the command line against a given environment and output streams.
#pragma once

#include <span>
#include <string>

#include <runner/base/environment.hpp>
#include <runner/base/output_sink.hpp>
#include <runner/cli/command_line.hpp>
#include <runner/core/report_format.hpp>
#include <runner/formats/format_table.hpp>

namespace runner {

struct CommandLineContext {
    EnvironmentLookup environment;
    OutputSink& out;                          // the help text
    OutputSink& err;                          // the log-file warning
    FormatTable formats = builtin_formats();  // what --format chooses from
};

// parse_command_line with the process environment and streams replaced.
CommandLineOutcome parse_command_line(std::span<const std::string> args,
                                      const CommandLineContext& context);

}  // namespace runner
