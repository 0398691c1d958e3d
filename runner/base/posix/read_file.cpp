#include <runner/base/read_file.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace runner {
namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// Reads until the end, retrying interrupted reads: the byte count or -1 with errno.
ssize_t read_full(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

IoResult<std::string> read_whole_file(const std::filesystem::path& path) {
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return IoError::last_os_error();
    struct stat info {};
    const std::size_t expected = ::fstat(fd.get(), &info) == 0 && info.st_size > 0
                                     ? static_cast<std::size_t>(info.st_size)
                                     : 0;
    // The size the file reports is read in one buffer, so memory stays near it;
    // whatever follows (a growing file, a pipe) is appended in chunks.
    std::string bytes;
    ssize_t got = 0;
    const auto read_into = [&](char* data, std::size_t size) {
        got = read_full(fd.get(), data, size);
        return got < 0 ? 0 : static_cast<std::size_t>(got);
    };
#if defined(__cpp_lib_string_resize_and_overwrite)
    bytes.resize_and_overwrite(expected, read_into);
#else
    bytes.resize(expected);
    bytes.resize(read_into(bytes.data(), expected));
#endif
    if (got < 0)
        return IoError::last_os_error();
    char chunk[64 * 1024];
    while (true) {
        const ssize_t n = read_full(fd.get(), chunk, sizeof chunk);
        if (n < 0)
            return IoError::last_os_error();
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

}  // namespace runner
