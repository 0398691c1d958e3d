/*
 * Creates or touches a marker file and removes it again, and treats a file that is already missing
 * as removed.
 */
#include <runner/base/marker_file.hpp>

#include <windows.h>

namespace runner {

IoStatus touch_file(const std::filesystem::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return IoError::last_os_error();
    IoStatus status;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // Only the last-write time is set to now; creation and access times stay as they are, and the
    // handle is closed even when this fails.
    if (SetFileTime(file, nullptr, nullptr, &now) == 0)
        status = IoError::last_os_error();
    CloseHandle(file);
    return status;
}

IoStatus remove_file(const std::filesystem::path& path) {
    if (DeleteFileW(path.c_str()) == 0) {
        const DWORD code = GetLastError();
        // A missing file or directory counts as success, so removing twice is not an error; any
        // other failure is reported.
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            return IoError::from_os(static_cast<int>(code));
    }
    return {};
}

}  // namespace runner
