/*
 * Whether a descriptor refers to a terminal, as isatty reports it.
 */
#include <runner/base/terminal.hpp>

#include <unistd.h>

namespace runner {

bool is_terminal(int fd) {
    return ::isatty(fd) == 1;
}

}  // namespace runner
