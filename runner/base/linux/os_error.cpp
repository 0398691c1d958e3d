/*
 * Reads errno, turns a code into its text with strerror_r and sorts codes into ErrorKind values,
 * all as free functions with no shared state.
 */
#include <runner/base/os_error.hpp>

#include <cerrno>
#include <cstring>

namespace runner {
namespace {

// strerror_r comes in two flavours; both end up as a pointer to the text.
[[maybe_unused]] const char* strerror_text(int rc, const char* buffer) {
    // XSI form: a zero return means the text is in the buffer; any other return leaves the buffer
    // unusable, so a fixed text stands in.
    return rc == 0 ? buffer : "Unknown error";
}
// GNU form: the returned pointer is the text, which may or may not point into the buffer.
[[maybe_unused]] const char* strerror_text(const char* text, const char*) {
    return text;
}

}  // namespace

int last_os_error_code() {
    // errno is per thread, so this is the calling thread's last error; it must be read before
    // another call overwrites it.
    return errno;
}

std::string os_error_message(int code) {
    char buffer[256];
    // Overload resolution picks the helper that matches whichever strerror_r the C library
    // declares, and the text is copied into the string before the buffer goes out of scope.
    return strerror_text(strerror_r(code, buffer, sizeof buffer), buffer);
}

// Any code without a case, such as EIO, becomes Uncategorized.
ErrorKind error_kind_from_os(int code) {
    switch (code) {
        case E2BIG:
            return ErrorKind::ArgumentListTooLong;
        case EADDRINUSE:
            return ErrorKind::AddrInUse;
        case EADDRNOTAVAIL:
            return ErrorKind::AddrNotAvailable;
        case EBUSY:
            return ErrorKind::ResourceBusy;
        case ECONNABORTED:
            return ErrorKind::ConnectionAborted;
        case ECONNREFUSED:
            return ErrorKind::ConnectionRefused;
        case ECONNRESET:
            return ErrorKind::ConnectionReset;
        case EDEADLK:
            return ErrorKind::Deadlock;
        case EDQUOT:
            return ErrorKind::QuotaExceeded;
        case EEXIST:
            return ErrorKind::AlreadyExists;
        case EFBIG:
            return ErrorKind::FileTooLarge;
        case EHOSTUNREACH:
            return ErrorKind::HostUnreachable;
        case EINTR:
            return ErrorKind::Interrupted;
        case EINVAL:
            return ErrorKind::InvalidInput;
        case EISDIR:
            return ErrorKind::IsADirectory;
        case ELOOP:
            return ErrorKind::FilesystemLoop;
        case ENOENT:
            return ErrorKind::NotFound;
        case ENOMEM:
            return ErrorKind::OutOfMemory;
        case ENOSPC:
            return ErrorKind::StorageFull;
        case ENOSYS:
            return ErrorKind::Unsupported;
        case EMLINK:
            return ErrorKind::TooManyLinks;
        case ENAMETOOLONG:
            return ErrorKind::InvalidFilename;
        case ENETDOWN:
            return ErrorKind::NetworkDown;
        case ENETUNREACH:
            return ErrorKind::NetworkUnreachable;
        case ENOTCONN:
            return ErrorKind::NotConnected;
        case ENOTDIR:
            return ErrorKind::NotADirectory;
        case ENOTEMPTY:
            return ErrorKind::DirectoryNotEmpty;
        case EPIPE:
            return ErrorKind::BrokenPipe;
        case EROFS:
            return ErrorKind::ReadOnlyFilesystem;
        case ESPIPE:
            return ErrorKind::NotSeekable;
        case ESTALE:
            return ErrorKind::StaleNetworkFileHandle;
        case ETIMEDOUT:
            return ErrorKind::TimedOut;
        case ETXTBSY:
            return ErrorKind::ExecutableFileBusy;
        case EXDEV:
            return ErrorKind::CrossesDevices;
        // Two codes share one kind: EACCES and EPERM both mean PermissionDenied.
        case EACCES:
        case EPERM:
            return ErrorKind::PermissionDenied;
        // On Linux EWOULDBLOCK has the same value as EAGAIN, so it lands here too.
        case EAGAIN:
            return ErrorKind::WouldBlock;
        default:
            return ErrorKind::Uncategorized;
    }
}

}  // namespace runner
