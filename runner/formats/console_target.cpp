/*
 * Builds the console outputs of the human-readable formats: a run is coloured as its options ask,
 * while a listing is never coloured.
 */
#include <runner/formats/console_target.hpp>

#include <runner/core/run_options.hpp>

namespace runner {

ConsoleOutput run_console(const FormatRequest& request) {
    const RunOptions& options = request.options;
    return ConsoleOutput(request.out, use_color_for_run(options.color, options.no_capture, 1));
}

ConsoleOutput listing_console(const FormatRequest& request) {
    return ConsoleOutput(request.out, false);
}

}  // namespace runner
