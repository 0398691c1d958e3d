/*
 * Creates or refreshes marker files by opening them with O_CREAT and stamping the time, and
 * deletes them, counting a file already gone as deleted.
 */
#include <runner/base/marker_file.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace runner {

IoStatus touch_file(const std::filesystem::path& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return IoError::last_os_error();
    IoStatus status;
    // With null times futimens sets both access and modification time to now, also for a file that
    // already existed.
    if (::futimens(fd, nullptr) != 0)
        status = IoError::last_os_error();
    ::close(fd);
    // Holds the futimens error, if any, which is still reported after the descriptor is closed.
    return status;
}

IoStatus remove_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return IoError::last_os_error();
    return {};
}

}  // namespace runner
