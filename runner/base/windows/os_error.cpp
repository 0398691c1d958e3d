/*
 * Maps Windows error codes to text and to ErrorKind: last_os_error_code reads the calling thread's
 * last error, os_error_message asks the system for its message and returns it as UTF-8, and
 * error_kind_from_os sorts codes into kinds, with Uncategorized for any code not listed.
 */
#include <runner/base/os_error.hpp>

#include <windows.h>

#include "wide_text.hpp"

namespace runner {
namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which not every set of headers names.
constexpr DWORD disk_quota_exceeded = 1295;

}  // namespace

int last_os_error_code() {
    // Must be read before any further system call on this thread can replace the value.
    return static_cast<int>(GetLastError());
}

std::string os_error_message(int code) {
    wchar_t* text = nullptr;
    // The system allocates the buffer, which LocalFree releases below; language 0 lets the system
    // choose the message language.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (length == 0 || text == nullptr)
        return std::string("Unknown error ").append(std::to_string(code));
    std::wstring_view message(text, length);
    // The system ends its texts with a line break, which a rendering must not carry.
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.remove_suffix(1);
    std::string utf8 = windows::to_utf8(message);
    LocalFree(text);
    return utf8;
}

ErrorKind error_kind_from_os(int code) {
    switch (static_cast<DWORD>(code)) {
        // Several codes share each kind; missing modules and unreachable network names count as
        // NotFound too.
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_MOD_NOT_FOUND:
            return ErrorKind::NotFound;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_PRIVILEGE_NOT_HELD:
            return ErrorKind::PermissionDenied;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED:
            return ErrorKind::BrokenPipe;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ErrorKind::StorageFull;
        case disk_quota_exceeded:
            return ErrorKind::QuotaExceeded;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return ErrorKind::AlreadyExists;
        case ERROR_DIRECTORY:
            return ErrorKind::NotADirectory;
        case ERROR_DIR_NOT_EMPTY:
            return ErrorKind::DirectoryNotEmpty;
        case ERROR_FILE_TOO_LARGE:
            return ErrorKind::FileTooLarge;
        case ERROR_BUSY:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return ErrorKind::ResourceBusy;
        case ERROR_POSSIBLE_DEADLOCK:
            return ErrorKind::Deadlock;
        case ERROR_NOT_SAME_DEVICE:
            return ErrorKind::CrossesDevices;
        case ERROR_TOO_MANY_LINKS:
            return ErrorKind::TooManyLinks;
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_INVALID_NAME:
            return ErrorKind::InvalidFilename;
        case ERROR_INVALID_PARAMETER:
            return ErrorKind::InvalidInput;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ErrorKind::OutOfMemory;
        case ERROR_CALL_NOT_IMPLEMENTED:
        case ERROR_NOT_SUPPORTED:
            return ErrorKind::Unsupported;
        case ERROR_OPERATION_ABORTED:
            return ErrorKind::Interrupted;
        case ERROR_TIMEOUT:
        case ERROR_SEM_TIMEOUT:
        // WAIT_TIMEOUT is a wait's return value, accepted here so that a timed-out wait is
        // reported as TimedOut.
        case WAIT_TIMEOUT:
            return ErrorKind::TimedOut;
        case ERROR_CANT_RESOLVE_FILENAME:
            return ErrorKind::FilesystemLoop;
        case ERROR_NEGATIVE_SEEK:
        case ERROR_SEEK_ON_DEVICE:
            return ErrorKind::NotSeekable;
        // Exhausted system resources and the working-set quota are counted as OutOfMemory,
        // alongside the memory codes above.
        case ERROR_NO_SYSTEM_RESOURCES:
        case ERROR_WORKING_SET_QUOTA:
            return ErrorKind::OutOfMemory;
        default:
            return ErrorKind::Uncategorized;
    }
}

}  // namespace runner
