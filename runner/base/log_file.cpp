/*
 * The shared part of LogFile: moving ownership of its descriptor, closing it once, and writing
 * through FdSink.
 */
#include <runner/base/log_file.hpp>

#include <runner/base/fd_write.hpp>

namespace runner {

LogFile::LogFile(LogFile&& other) noexcept : fd_(other.fd_) {
    // With -1 in it, the moved-from object's destructor closes nothing.
    other.fd_ = -1;
}

LogFile::~LogFile() {
    if (fd_ >= 0)
        close_fd(fd_);
}

IoStatus LogFile::write(std::string_view bytes) {
    return FdSink(fd_).write(bytes);
}

}  // namespace runner
