// The console output of the human-readable formats.
#pragma once

#include <runner/base/output_sink.hpp>
#include <runner/console/console_output.hpp>
#include <runner/core/report_format.hpp>

namespace runner {

// Coloured as the run's options and standard output ask.
ConsoleOutput run_console(const FormatRequest& request);

// A listing is never coloured.
ConsoleOutput listing_console(const FormatRequest& request);

}  // namespace runner
