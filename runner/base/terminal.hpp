// Whether an output descriptor is an interactive terminal.
#pragma once

namespace runner {

bool is_terminal(int fd);

}  // namespace runner
