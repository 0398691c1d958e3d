/*
 * Writes a whole buffer to a descriptor, retrying partial writes and EINTR, and closes descriptors
 * without reporting errors.
 */
#include <runner/base/fd_write.hpp>

#include <unistd.h>

#include <cerrno>

namespace runner {

IoStatus write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written == 0) {
            return IoError::with_message(ErrorKind::WriteZero, "failed to write whole buffer");
        } else if (errno != EINTR) {
            return IoError::last_os_error();
        }
    }
    return {};
}

void close_fd(int fd) {
    (void)::close(fd);
}

}  // namespace runner
