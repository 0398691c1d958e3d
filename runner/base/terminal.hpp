// Whether an output descriptor is an interactive terminal.
//
// Per platform (linux/terminal.cpp, windows/terminal.cpp): all of it.
#pragma once

namespace runner {

bool is_terminal(int fd);

}  // namespace runner
