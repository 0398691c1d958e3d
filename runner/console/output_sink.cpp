/*
 * Writes bytes to a file descriptor until all are out, retrying after EINTR and after short
 * writes.
 */
#include "console/output_sink.hpp"

#include <cerrno>
#include <unistd.h>

namespace runner {

IoStatus FdSink::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return IoError::last_os_error();
        }
        // A write of zero bytes would loop forever, so it ends as an error.
        if (n == 0)
            return IoError::with_message(ErrorKind::WriteZero, "failed to write whole buffer");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace runner
