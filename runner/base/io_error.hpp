// I/O errors as values: every write of the runner returns an IoStatus, and the
// error travels up to the one place that reports it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace runner {

// Error categories, printed by name in debug renderings ("NotFound").
enum class ErrorKind : std::uint8_t {
    NotFound,
    PermissionDenied,
    ConnectionRefused,
    ConnectionReset,
    HostUnreachable,
    NetworkUnreachable,
    ConnectionAborted,
    NotConnected,
    AddrInUse,
    AddrNotAvailable,
    NetworkDown,
    BrokenPipe,
    AlreadyExists,
    WouldBlock,
    NotADirectory,
    IsADirectory,
    DirectoryNotEmpty,
    ReadOnlyFilesystem,
    FilesystemLoop,
    StaleNetworkFileHandle,
    InvalidInput,
    InvalidData,
    TimedOut,
    WriteZero,
    StorageFull,
    NotSeekable,
    QuotaExceeded,
    FileTooLarge,
    ResourceBusy,
    ExecutableFileBusy,
    Deadlock,
    CrossesDevices,
    TooManyLinks,
    InvalidFilename,
    ArgumentListTooLong,
    Interrupted,
    Unsupported,
    UnexpectedEof,
    OutOfMemory,
    Other,
    Uncategorized,
};

std::string_view error_kind_name(ErrorKind kind);

class IoError {
  public:
    // An operating-system error: "Os { code: 2, kind: NotFound, message: \"...\" }".
    static IoError from_os(int code);
    // The calling thread's last operating-system error.
    static IoError last_os_error();
    // A bare category: "Kind(NotFound)".
    static IoError from_kind(ErrorKind kind);
    // A category with a fixed message: "Error { kind: InvalidData, message: \"...\" }".
    static IoError with_message(ErrorKind kind, std::string message);
    // A category wrapping another error: "Custom { kind: Other, error: ... }".
    static IoError custom(ErrorKind kind, IoError inner);

    ErrorKind kind() const;
    std::optional<int> os_code() const;
    // The debug rendering used in failure texts and error messages.
    std::string debug() const;
    // The display text: for an OS error the system's message and " (os error N)".
    std::string display() const;

  private:
    enum class Repr : std::uint8_t { os, simple, simple_message, custom };
    Repr repr_ = Repr::simple;
    int code_ = 0;
    ErrorKind kind_ = ErrorKind::Other;
    std::string message_;
    std::shared_ptr<const IoError> inner_;
};

// Success or the I/O error of the operation that failed.
class [[nodiscard]] IoStatus {
  public:
    IoStatus() = default;
    IoStatus(IoError error) : error_(std::move(error)) {}  // NOLINT: implicit on purpose

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const IoError& error() const { return *error_; }

  private:
    std::optional<IoError> error_;
};

// A value or the I/O error that prevented it.
template <typename T>
class [[nodiscard]] IoResult {
  public:
    IoResult(T value) : value_(std::move(value)) {}        // NOLINT: implicit on purpose
    IoResult(IoError error) : error_(std::move(error)) {}  // NOLINT: implicit on purpose

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    const IoError& error() const { return *error_; }

  private:
    std::optional<T> value_;
    std::optional<IoError> error_;
};

// Propagates a failed IoStatus or IoResult to the caller.
#define RUNNER_TRY(expr)                     \
    do {                                     \
        if (auto status_ = (expr); !status_) \
            return status_.error();          \
    } while (false)

}  // namespace runner
