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

// What a file that is neither a regular file nor a directory is; nothing for those.
// A directory keeps the error that reading it gives.
const char* special_file_kind(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return nullptr;
}

}  // namespace

IoResult<std::string> read_whole_file(const std::filesystem::path& path) {
    // Opened without waiting, so that a FIFO without a writer cannot block the open.
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return IoError::last_os_error();
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return IoError::last_os_error();
    if (const char* what = special_file_kind(info.st_mode))
        return IoError::with_message(ErrorKind::InvalidInput,
                                     std::string("not a regular file but ") + what);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0)
        return IoError::last_os_error();
    const std::size_t expected = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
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
