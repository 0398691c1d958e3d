#include <runner/console/color_rule.hpp>

#include <unistd.h>

#include <cstdlib>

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
    const char* term = std::getenv("TERM");
    const bool is_terminal = choice == ColorChoice::auto_ && ::isatty(fd) == 1;
    return color_rule(choice, no_capture, is_terminal, term != nullptr ? term : "");
}

}  // namespace runner
