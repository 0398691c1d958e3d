// The console writer of the human-readable reports: every write goes out at once,
// and a coloured word is followed by a reset right away.
#pragma once

#include <string_view>

#include <runner/base/io_error.hpp>
#include <runner/base/output_sink.hpp>
#include <runner/core/run_options.hpp>

namespace runner {

enum class Color : unsigned char { green, red, yellow, cyan };

class ConsoleOutput {
  public:
    ConsoleOutput(OutputSink& sink, bool use_color) : sink_(sink), use_color_(use_color) {}

    IoStatus write_plain(std::string_view text);
    IoStatus write_colored(std::string_view text, Color color);
    bool use_color() const { return use_color_; }

  private:
    OutputSink& sink_;
    bool use_color_;
};

// The colour rule of a run: always, never, or auto (a terminal, output not passed through,
// no NO_COLOR).
bool use_color_for_run(ColorChoice choice, bool no_capture, int fd);

}  // namespace runner
