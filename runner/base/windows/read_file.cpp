#include <runner/base/read_file.hpp>

#include <windows.h>

#include <algorithm>
#include <string>

namespace runner {
namespace {

class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

// Reads until the buffer is full or the file ends: the byte count, or false.
bool read_full(HANDLE file, char* buffer, std::size_t size, std::size_t& done) {
    done = 0;
    while (done < size) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD got = 0;
        if (ReadFile(file, buffer + done, chunk, &got, nullptr) == 0) {
            // A pipe whose writer has gone is at its end.
            if (GetLastError() == ERROR_BROKEN_PIPE)
                break;
            return false;
        }
        if (got == 0)
            break;
        done += got;
    }
    return true;
}

// What a file that is not a disk file is; nothing for a disk file.
const char* special_file_kind(DWORD type) {
    switch (type) {
        case FILE_TYPE_PIPE:
            return "a pipe";
        case FILE_TYPE_CHAR:
            return "a character device";
        case FILE_TYPE_DISK:
            return nullptr;
        default:
            return "a device";
    }
}

}  // namespace

IoResult<std::string> read_whole_file(const std::filesystem::path& path) {
    // A directory cannot be opened this way, and fails with the system's own error.
    const Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        return IoError::last_os_error();
    if (const char* what = special_file_kind(GetFileType(file.get())))
        return IoError::with_message(ErrorKind::InvalidInput,
                                     std::string("not a regular file but ") + what);
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size) == 0)
        return IoError::last_os_error();
    const std::size_t expected = size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) : 0;
    // The size the file reports is read in one buffer, so memory stays near it;
    // whatever follows (a growing file) is appended in chunks.
    std::string bytes;
    bool ok = true;
    const auto read_into = [&](char* data, std::size_t capacity) {
        std::size_t done = 0;
        ok = read_full(file.get(), data, capacity, done);
        return done;
    };
#if defined(__cpp_lib_string_resize_and_overwrite)
    bytes.resize_and_overwrite(expected, read_into);
#else
    bytes.resize(expected);
    bytes.resize(read_into(bytes.data(), expected));
#endif
    if (!ok)
        return IoError::last_os_error();
    char chunk[64 * 1024];
    while (true) {
        std::size_t got = 0;
        if (!read_full(file.get(), chunk, sizeof chunk, got))
            return IoError::last_os_error();
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    return bytes;
}

}  // namespace runner
