#include <runner/console/color_rule.hpp>

#include <runner/base/environment.hpp>
#include <runner/base/terminal.hpp>
#include <runner/console/console_output.hpp>

namespace runner {

bool color_rule(ColorChoice choice, bool no_capture, bool is_terminal, std::string_view term) {
    if (term == "dumb")
        return false;
    switch (choice) {
        case ColorChoice::always:
            return true;
        case ColorChoice::never:
            return false;
        case ColorChoice::auto_:
            return !no_capture && is_terminal;
    }
    return false;
}

bool use_color_for_run(ColorChoice choice, bool no_capture, int fd) {
    const std::optional<std::string> term = raw_environment("TERM");
    const bool terminal = choice == ColorChoice::auto_ && is_terminal(fd);
    return color_rule(choice, no_capture, terminal, term.value_or(""));
}

}  // namespace runner
