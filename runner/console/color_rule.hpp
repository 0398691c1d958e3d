// Whether a run's console report is coloured.
#pragma once

#include <string_view>

#include <runner/core/run_options.hpp>

namespace runner {

// Colour goes out as ANSI control sequences. `always` colours even a redirected
// stream; `auto` colours only a terminal and only when case output is captured, so
// that uncaptured case output cannot interleave with control sequences, and only when
// the user has not asked all programs for no colour (NO_COLOR set and not empty). A
// terminal that TERM declares "dumb" shows the sequences as garbage, so it never gets
// colour.
bool color_rule(ColorChoice choice, bool no_capture, bool is_terminal, std::string_view term,
                bool no_color);

}  // namespace runner
