#include <runner/base/terminal.hpp>

#include <optional>
#include <string>

#include <runner/base/environment.hpp>

#include "std_handles.hpp"

namespace runner {

bool is_terminal(int fd) {
    // A console is one; so is a pipe read by a terminal emulator that names itself in
    // TERM (the terminals of the POSIX layers for Windows). A file or NUL is none.
    const HANDLE handle = windows::handle_of(fd);
    if (windows::is_console(handle))
        return true;
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_PIPE)
        return false;
    const std::optional<std::string> term = raw_environment("TERM");
    return term && !term->empty() && *term != "dumb";
}

}  // namespace runner
