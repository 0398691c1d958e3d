/*
 * Decides whether a run is coloured: use_color_for_run reads TERM, and for auto also checks the
 * terminal and NO_COLOR, then hands these facts to color_rule.
 */
#include <runner/console/color_rule.hpp>

#include <runner/base/environment.hpp>
#include <runner/base/terminal.hpp>
#include <runner/console/console_output.hpp>

namespace runner {

bool color_rule(ColorChoice choice, bool no_capture, bool is_terminal, std::string_view term,
                bool no_color) {
    // Checked before the choice, so even always gives no colour on a dumb terminal.
    if (term == "dumb")
        return false;
    switch (choice) {
        case ColorChoice::always:
            return true;
        case ColorChoice::never:
            return false;
        case ColorChoice::auto_:
            return !no_capture && is_terminal && !no_color;
    }
    return false;
}

bool use_color_for_run(ColorChoice choice, bool no_capture, int fd) {
    const std::optional<std::string> term = raw_environment("TERM");
    const bool automatic = choice == ColorChoice::auto_;
    // The terminal check and NO_COLOR are looked up only for auto, because the other choices
    // ignore them.
    const bool terminal = automatic && is_terminal(fd);
    const std::optional<std::string> no_color =
        automatic ? raw_environment("NO_COLOR") : std::nullopt;
    return color_rule(choice, no_capture, terminal, term.value_or(""),
                      no_color && !no_color->empty());
}

}  // namespace runner
