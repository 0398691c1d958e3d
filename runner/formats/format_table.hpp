// The table of the built-in report formats: the one place that lists them.
#pragma once

#include <runner/core/report_format.hpp>

namespace runner {

// The built-in formats, in the order the help text lists them; the first is the
// default.
FormatTable builtin_formats();

}  // namespace runner
