/*
 * Maps C runtime descriptors to system handles and tells whether a handle is a console.
 */
#include "std_handles.hpp"

#include <io.h>

namespace runner::windows {

HANDLE handle_of(int fd) {
    if (fd == 1 || fd == 2) {
        const HANDLE handle = GetStdHandle(fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
        // GetStdHandle gives null when the process has no such handle; it becomes
        // INVALID_HANDLE_VALUE so one value means none.
        return handle == nullptr ? INVALID_HANDLE_VALUE : handle;
    }
    const intptr_t handle = _get_osfhandle(fd);
    return handle < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace runner::windows
