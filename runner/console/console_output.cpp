#include <runner/console/console_output.hpp>

#include <string>

namespace runner {
namespace {

constexpr std::string_view reset_sequence = "\x1b[0m";

std::string_view foreground_sequence(Color color) {
    switch (color) {
        case Color::green:
            return "\x1b[32m";
        case Color::red:
            return "\x1b[31m";
        case Color::yellow:
            return "\x1b[33m";
        case Color::cyan:
            return "\x1b[36m";
    }
    return "";
}

}  // namespace

IoStatus ConsoleOutput::write_plain(std::string_view text) {
    // The sink is unbuffered, so a completed write is already flushed.
    return sink_.write(text);
}

IoStatus ConsoleOutput::write_colored(std::string_view text, Color color) {
    if (!use_color_)
        return sink_.write(text);
    // One write, so that no reader ever sees the colour set without its reset.
    const std::string_view set = foreground_sequence(color);
    std::string bytes;
    bytes.reserve(set.size() + text.size() + reset_sequence.size());
    bytes.append(set).append(text).append(reset_sequence);
    return sink_.write(bytes);
}

}  // namespace runner
