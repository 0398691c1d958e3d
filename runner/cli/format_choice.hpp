// The command line's view of the format table: the texts of --format, -q and
// --report-time, and the format a command line chooses.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <runner/core/report_format.hpp>

namespace runner {

// The value hint of --format: every name, joined by "|".
std::string format_hint(FormatTable formats);

// The help text of --format: one line per format, its name and its summary.
std::string format_description(FormatTable formats);

// The format -q selects: the first marked quiet, or the default when none is.
const ReportFormat& quiet_format(FormatTable formats);

// "--format=<name>" for each format that shows no times, joined by " or "; empty
// when every format shows them.
std::string untimed_formats(FormatTable formats);

// The format that --format's value (absent: not given) and -q choose; a refusal's
// message when the name is unknown, or gated and unstable options are off.
std::variant<const ReportFormat*, std::string> choose_format(FormatTable formats,
                                                             const std::optional<std::string>& name,
                                                             bool quiet, bool unstable);

}  // namespace runner
