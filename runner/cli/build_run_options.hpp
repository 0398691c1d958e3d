// Turning a scanned command line and the environment into run options.
#pragma once

#include <string>
#include <variant>

#include <runner/base/environment.hpp>
#include <runner/base/output_sink.hpp>
#include <runner/core/report_format.hpp>
#include <runner/core/run_options.hpp>
#include <runner/formats/format_table.hpp>
#include <runner/options/scan_arguments.hpp>

namespace runner {

// A command line that cannot be accepted; the message is one line, without "error: ".
struct Refusal {
    std::string message;
    bool operator==(const Refusal&) const = default;
};

// Checks the options in a fixed order and refuses the first problem found. Reads the
// settings the options leave open; an invalid time-threshold or shuffle-seed setting
// aborts the calling thread. The log-file deprecation warning goes to warnings; the
// format is one of formats.
std::variant<RunOptions, Refusal> build_run_options(const ParsedArguments& parsed,
                                                    const EnvironmentLookup& env,
                                                    OutputSink& warnings,
                                                    FormatTable formats = builtin_formats());

}  // namespace runner
