// The system handles behind the C runtime's descriptors.
#pragma once

#include <windows.h>

namespace runner::windows {

// The handle a descriptor writes to: the process's standard handle for 1 and 2 (so
// that a redirection with SetStdHandle counts), the C runtime's for any other.
// INVALID_HANDLE_VALUE when there is none.
HANDLE handle_of(int fd);

// Whether the handle is a console's screen buffer (not a file, pipe or NUL).
bool is_console(HANDLE handle);

}  // namespace runner::windows
