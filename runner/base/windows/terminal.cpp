#include <runner/base/terminal.hpp>

#include <optional>
#include <string>
#include <string_view>

#include <runner/base/environment.hpp>

#include "std_handles.hpp"

namespace runner {
namespace {

// Whether a pipe is the pseudo-terminal of a POSIX layer for Windows, whose terminal
// emulators read a named pipe with "-pty" in its name.
bool is_pty_pipe(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_PIPE)
        return false;
    alignas(
        FILE_NAME_INFO) unsigned char buffer[sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(wchar_t)];
    auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer);
    if (GetFileInformationByHandleEx(handle, FileNameInfo, info, sizeof buffer) == 0)
        return false;
    const std::wstring_view name(info->FileName, info->FileNameLength / sizeof(wchar_t));
    return name.find(L"-pty") != std::wstring_view::npos;
}

}  // namespace

bool is_terminal(int fd) {
    // A console is one; so is such a pipe while TERM names a terminal. A file, NUL or
    // any other pipe is none.
    const HANDLE handle = windows::handle_of(fd);
    if (windows::is_console(handle))
        return true;
    if (handle == INVALID_HANDLE_VALUE || !is_pty_pipe(handle))
        return false;
    const std::optional<std::string> term = raw_environment("TERM");
    return term && !term->empty() && *term != "dumb";
}

}  // namespace runner
