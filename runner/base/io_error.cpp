/*
 * Builds and renders the runner's I/O error values. Each IoError comes from one of the static
 * factories, which sets repr_ to choose which other field matters: code_ for OS errors, message_
 * for a fixed message, inner_ for a wrapped error. kind_ is set in every case. The kind_texts
 * table supplies both the kind names used by debug() and the bare-category text used by display(),
 * so both renderers read the same row per kind.
 */
#include <runner/base/io_error.hpp>

#include <array>

#include <runner/base/debug_text.hpp>
#include <runner/base/os_error.hpp>

namespace runner {
namespace {

struct KindText {
    std::string_view name;
    std::string_view description;  // the display text of a bare category
};

// Indexed by ErrorKind; the order must follow the enumeration.
constexpr std::array<KindText, static_cast<std::size_t>(ErrorKind::Uncategorized) + 1> kind_texts{{
    {"NotFound", "entity not found"},
    {"PermissionDenied", "permission denied"},
    {"ConnectionRefused", "connection refused"},
    {"ConnectionReset", "connection reset"},
    {"HostUnreachable", "host unreachable"},
    {"NetworkUnreachable", "network unreachable"},
    {"ConnectionAborted", "connection aborted"},
    {"NotConnected", "not connected"},
    {"AddrInUse", "address in use"},
    {"AddrNotAvailable", "address not available"},
    {"NetworkDown", "network down"},
    {"BrokenPipe", "broken pipe"},
    {"AlreadyExists", "entity already exists"},
    {"WouldBlock", "operation would block"},
    {"NotADirectory", "not a directory"},
    {"IsADirectory", "is a directory"},
    {"DirectoryNotEmpty", "directory not empty"},
    {"ReadOnlyFilesystem", "read-only filesystem or storage medium"},
    {"FilesystemLoop", "filesystem loop or indirection limit"},
    {"StaleNetworkFileHandle", "stale network file handle"},
    {"InvalidInput", "invalid input parameter"},
    {"InvalidData", "invalid data"},
    {"TimedOut", "timed out"},
    {"WriteZero", "write zero"},
    {"StorageFull", "no storage space"},
    {"NotSeekable", "seek on unseekable file"},
    {"QuotaExceeded", "filesystem quota exceeded"},
    {"FileTooLarge", "file too large"},
    {"ResourceBusy", "resource busy"},
    {"ExecutableFileBusy", "executable file busy"},
    {"Deadlock", "deadlock"},
    {"CrossesDevices", "cross-device link or rename"},
    {"TooManyLinks", "too many links"},
    {"InvalidFilename", "invalid filename"},
    {"ArgumentListTooLong", "argument list too long"},
    {"Interrupted", "operation interrupted"},
    {"Unsupported", "unsupported"},
    {"UnexpectedEof", "unexpected end of file"},
    {"OutOfMemory", "out of memory"},
    {"Other", "other error"},
    {"Uncategorized", "uncategorized error"},
}};

// Indexes the table by the enumerator's value, so kind must be one of the enumerators: NotFound
// reads row 0 and Uncategorized reads the last row.
const KindText& kind_text(ErrorKind kind) {
    return kind_texts[static_cast<std::size_t>(kind)];
}

}  // namespace

std::string_view error_kind_name(ErrorKind kind) {
    return kind_text(kind).name;
}

// The kind is derived from the code by error_kind_from_os. Only errors built here report their
// code through os_code().
IoError IoError::from_os(int code) {
    IoError error;
    error.repr_ = Repr::os;
    error.code_ = code;
    error.kind_ = error_kind_from_os(code);
    return error;
}

IoError IoError::last_os_error() {
    return from_os(last_os_error_code());
}

IoError IoError::from_kind(ErrorKind kind) {
    IoError error;
    error.repr_ = Repr::simple;
    error.kind_ = kind;
    return error;
}

IoError IoError::with_message(ErrorKind kind, std::string message) {
    IoError error;
    error.repr_ = Repr::simple_message;
    error.kind_ = kind;
    error.message_ = std::move(message);
    return error;
}

// The inner error moves into a shared const block, so copies of the wrapper share one inner error;
// wrappers can nest to any depth.
IoError IoError::custom(ErrorKind kind, IoError inner) {
    IoError error;
    error.repr_ = Repr::custom;
    error.kind_ = kind;
    error.inner_ = std::make_shared<const IoError>(std::move(inner));
    return error;
}

ErrorKind IoError::kind() const {
    return kind_;
}

// Errors from the other factories keep code_ at 0 but report no code.
std::optional<int> IoError::os_code() const {
    if (repr_ == Repr::os)
        return code_;
    return std::nullopt;
}

// For example, from_kind(ErrorKind::NotFound) gives "Kind(NotFound)", and custom(Other,
// from_kind(NotFound)) gives "Custom { kind: Other, error: Kind(NotFound) }", with the inner error
// rendered by a recursive call.
std::string IoError::debug() const {
    const std::string_view kind = error_kind_name(kind_);
    std::string out;
    switch (repr_) {
        case Repr::os:
            out.append("Os { code: ").append(std::to_string(code_));
            out.append(", kind: ").append(kind);
            out.append(", message: ").append(debug_text(os_error_message(code_))).append(" }");
            break;
        case Repr::simple:
            out.append("Kind(").append(kind).append(")");
            break;
        case Repr::simple_message:
            out.append("Error { kind: ").append(kind);
            out.append(", message: ").append(debug_text(message_)).append(" }");
            break;
        case Repr::custom:
            out.append("Custom { kind: ").append(kind);
            out.append(", error: ").append(inner_->debug()).append(" }");
            break;
    }
    return out;
}

// A custom error displays only its inner error's text, so the wrapper's own kind never shows. An
// OS error with code 2 ends in " (os error 2)".
std::string IoError::display() const {
    switch (repr_) {
        case Repr::os:
            return os_error_message(code_) + " (os error " + std::to_string(code_) + ")";
        case Repr::simple:
            return std::string(kind_text(kind_).description);
        case Repr::simple_message:
            return message_;
        case Repr::custom:
            return inner_->display();
    }
    // Reached only if repr_ holds a value outside the four enumerators.
    return {};
}

}  // namespace runner
