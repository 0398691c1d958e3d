#include <runner/base/log_file.hpp>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include <runner/base/output_sink.hpp>

namespace runner {

IoResult<LogFile> LogFile::create(const std::filesystem::path& path) {
    int fd = -1;
    // Appending: a log opened on the file that standard output writes to (such as
    // /dev/stdout) adds its lines after the report's instead of over them.
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return IoError::last_os_error();
    return LogFile(fd);
}

}  // namespace runner
