// Text for a console: UTF-16, with the reports' colour sequences as attributes.
#pragma once

#include <windows.h>

#include <string_view>

#include <runner/base/io_error.hpp>

namespace runner::windows {

// Writes UTF-8 bytes to a console. The foreground colour sequences the reports use
// (ESC [ 31, 32, 33, 36 and 0 m) become the console's text attributes; every other
// byte is text.
IoStatus write_console(HANDLE console, std::string_view bytes);

}  // namespace runner::windows
