#include <runner/base/log_file.hpp>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace runner {

IoResult<LogFile> LogFile::create(const std::filesystem::path& path) {
    // Appending, as on other systems: a log opened on the file that standard output
    // writes to adds its lines after the report's. The handle is not inherited.
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return IoError::last_os_error();
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_APPEND);
    if (fd < 0) {
        CloseHandle(file);
        return IoError::from_os(ERROR_TOO_MANY_OPEN_FILES);
    }
    return LogFile(fd);
}

}  // namespace runner
