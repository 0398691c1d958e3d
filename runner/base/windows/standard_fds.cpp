#include <runner/base/standard_fds.hpp>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

namespace runner {

void reserve_standard_fds() {
    // The C runtime points the standard handles at what it puts in descriptors 0 to 2;
    // the handles stay as they were given, so that a closed stream still fails.
    const HANDLE given[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                             GetStdHandle(STD_ERROR_HANDLE)};
    for (int fd = 0; fd <= 2; ++fd) {
        // Reports are bytes: the C runtime must not turn "\n" into "\r\n".
        if (_get_osfhandle(fd) != -1 || errno != EBADF) {
            (void)_setmode(fd, _O_BINARY);
            continue;
        }
        // A free descriptor would be given to the next file opened, and the report
        // written to it. Writes to 1 and 2 go to the process's standard handles, so a
        // placeholder there changes nothing else.
        const int placeholder =
            _open("NUL", (fd == 0 ? _O_WRONLY : _O_RDONLY) | _O_BINARY | _O_NOINHERIT);
        if (placeholder < 0)
            return;
        if (placeholder != fd) {
            (void)_dup2(placeholder, fd);
            _close(placeholder);
        }
    }
    (void)SetStdHandle(STD_INPUT_HANDLE, given[0]);
    (void)SetStdHandle(STD_OUTPUT_HANDLE, given[1]);
    (void)SetStdHandle(STD_ERROR_HANDLE, given[2]);
}

std::optional<int> divert_standard_output() {
    const HANDLE process = GetCurrentProcess();
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
        return std::nullopt;
    HANDLE kept = nullptr;
    if (DuplicateHandle(process, out, process, &kept, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0)
        return std::nullopt;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(kept), _O_BINARY);
    if (fd < 0) {
        CloseHandle(kept);
        return std::nullopt;
    }
    // Writes to standard output, through the handle or the C runtime's descriptor 1,
    // now land on standard error.
    if (SetStdHandle(STD_OUTPUT_HANDLE, err) == 0) {
        _close(fd);
        return std::nullopt;
    }
    (void)_dup2(2, 1);
    return fd;
}

}  // namespace runner
