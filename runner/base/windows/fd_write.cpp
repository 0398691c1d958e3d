/*
 * Writes bytes to a file descriptor: a console gets them through write_console as UTF-16 with
 * colours applied, and any other handle gets them unchanged through WriteFile.
 */
#include <runner/base/fd_write.hpp>

#include <io.h>

#include <algorithm>
#include <string>

#include "console_colors.hpp"
#include "std_handles.hpp"

namespace runner {
namespace {

IoStatus write_handle(HANDLE handle, std::string_view bytes) {
    if (handle == INVALID_HANDLE_VALUE)
        return IoError::from_os(ERROR_INVALID_HANDLE);
    // At most 2^30 bytes go out per call; the loop resumes after a partial write and treats a
    // write of zero bytes as an error.
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (WriteFile(handle, bytes.data(), chunk, &written, nullptr) == 0)
            return IoError::last_os_error();
        if (written == 0)
            return IoError::with_message(ErrorKind::WriteZero, "failed to write whole buffer");
        bytes.remove_prefix(written);
    }
    return {};
}

}  // namespace

IoStatus write_all(int fd, std::string_view bytes) {
    const HANDLE handle = windows::handle_of(fd);
    // A console shows text as UTF-16 and takes its colours as attributes.
    if (windows::is_console(handle))
        return windows::write_console(handle, bytes);
    return write_handle(handle, bytes);
}

// The result of _close is dropped, so a failed close goes unreported.
void close_fd(int fd) {
    (void)::_close(fd);
}

}  // namespace runner
