#include "text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <runner/execution/panic.hpp>
#include <runner/base/utf8.hpp>

namespace dashboard_layout_tests {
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

runner::IoResult<std::string> read_all(const std::filesystem::path& path) {
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return runner::IoError::last_os_error();
    struct stat info{};
    const std::size_t expected =
        ::fstat(fd.get(), &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    // The size the file reports is read in one buffer, so memory stays near it;
    // whatever follows (a growing file, a pipe) is appended in chunks.
    std::string bytes;
    ssize_t got = 0;
    bytes.resize_and_overwrite(expected, [&](char* data, std::size_t size) {
        got = read_full(fd.get(), data, size);
        return got < 0 ? 0 : static_cast<std::size_t>(got);
    });
    if (got < 0)
        return runner::IoError::last_os_error();
    char chunk[64 * 1024];
    while (true) {
        const ssize_t n = read_full(fd.get(), chunk, sizeof chunk);
        if (n < 0)
            return runner::IoError::last_os_error();
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

}  // namespace

std::string TextRead::expect(std::string_view context, std::source_location where) && {
    if (!result_)
        runner::panic(std::string(context) + ": " + result_.error().debug(), where);
    return std::move(result_.value());
}

TextRead read_file(const std::filesystem::path& path) {
    runner::IoResult<std::string> bytes = read_all(path);
    if (bytes && !runner::is_valid_utf8(bytes.value()))
        return TextRead(runner::IoError::with_message(runner::ErrorKind::InvalidData,
                                                      "stream did not contain valid UTF-8"));
    return TextRead(std::move(bytes));
}

}  // namespace dashboard_layout_tests
