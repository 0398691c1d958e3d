/*
 * Checks how IoError is built from an OS error code, from a bare kind, from a kind with a message,
 * or by wrapping another error, and how each form renders through debug and display. OS errors
 * take their message from strerror, so the table test builds its expectations from strerror
 * instead of writing them out. The exact-rendering test pins the literal texts. The last test
 * checks that RUNNER_TRY hands a failed IoResult's error back as the enclosing function's
 * IoStatus.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <runner/base/io_error.hpp>

namespace runner {
namespace {

TEST(IoError, OsErrorsNameTheirCategoryAndTheSystemMessage) {
    // One errno value, the kind from_os must map it to, and that kind's name as debug spells it.
    struct Row {
        int code;
        ErrorKind kind;
        const char* name;
    };
    // EACCES and EPERM share PermissionDenied. EBADF and the unassigned 4242 both fall to
    // Uncategorized but keep their own code and strerror text.
    const Row rows[] = {
        {ENOENT, ErrorKind::NotFound, "NotFound"},
        {EACCES, ErrorKind::PermissionDenied, "PermissionDenied"},
        {EPERM, ErrorKind::PermissionDenied, "PermissionDenied"},
        {EISDIR, ErrorKind::IsADirectory, "IsADirectory"},
        {ENOTDIR, ErrorKind::NotADirectory, "NotADirectory"},
        {ENOSPC, ErrorKind::StorageFull, "StorageFull"},
        {EPIPE, ErrorKind::BrokenPipe, "BrokenPipe"},
        {ELOOP, ErrorKind::FilesystemLoop, "FilesystemLoop"},
        {EAGAIN, ErrorKind::WouldBlock, "WouldBlock"},
        {EINTR, ErrorKind::Interrupted, "Interrupted"},
        {EEXIST, ErrorKind::AlreadyExists, "AlreadyExists"},
        {EROFS, ErrorKind::ReadOnlyFilesystem, "ReadOnlyFilesystem"},
        {EFBIG, ErrorKind::FileTooLarge, "FileTooLarge"},
        {EDQUOT, ErrorKind::QuotaExceeded, "QuotaExceeded"},
        {ENOMEM, ErrorKind::OutOfMemory, "OutOfMemory"},
        {EINVAL, ErrorKind::InvalidInput, "InvalidInput"},
        {ENAMETOOLONG, ErrorKind::InvalidFilename, "InvalidFilename"},
        {EXDEV, ErrorKind::CrossesDevices, "CrossesDevices"},
        {EBADF, ErrorKind::Uncategorized, "Uncategorized"},
        {4242, ErrorKind::Uncategorized, "Uncategorized"},
    };
    for (const Row& row : rows) {
        const IoError error = IoError::from_os(row.code);
        // The expected message is taken from strerror itself, so the check holds whatever wording
        // the platform uses.
        const std::string message = std::strerror(row.code);
        EXPECT_EQ(error.kind(), row.kind) << row.code;
        EXPECT_EQ(error.os_code(), row.code);
        // Debug nests the code, the kind's name and the quoted message. Display is the message
        // with the code appended in parentheses.
        EXPECT_EQ(error.debug(), "Os { code: " + std::to_string(row.code) + ", kind: " + row.name +
                                     ", message: \"" + message + "\" }");
        EXPECT_EQ(error.display(), message + " (os error " + std::to_string(row.code) + ")");
    }
}

TEST(IoError, ExactRenderingsOfEachForm) {
    // These literals hold only where ENOENT is 2, EACCES is 13 and EPIPE is 32, and strerror gives
    // the usual wording.
    EXPECT_EQ(IoError::from_os(ENOENT).debug(),
              R"(Os { code: 2, kind: NotFound, message: "No such file or directory" })");
    EXPECT_EQ(IoError::from_os(EACCES).display(), "Permission denied (os error 13)");

    // A bare kind has no OS code, and display falls back to a fixed description of the kind.
    const IoError bare = IoError::from_kind(ErrorKind::NotFound);
    EXPECT_EQ(bare.debug(), "Kind(NotFound)");
    EXPECT_EQ(bare.display(), "entity not found");
    EXPECT_EQ(bare.os_code(), std::nullopt);

    // With a message, display shows the message alone, while debug names the kind beside it.
    const IoError utf8 =
        IoError::with_message(ErrorKind::InvalidData, "stream did not contain valid UTF-8");
    EXPECT_EQ(utf8.debug(),
              R"(Error { kind: InvalidData, message: "stream did not contain valid UTF-8" })");
    EXPECT_EQ(utf8.display(), "stream did not contain valid UTF-8");

    // Messages are rendered as texts: quotes and line breaks are escaped.
    EXPECT_EQ(IoError::with_message(ErrorKind::Other, "a \"b\"\n").debug(),
              R"(Error { kind: Other, message: "a \"b\"\n" })");

    // custom keeps its own kind, Other, but display passes through to the wrapped OS error, and
    // debug nests the inner debug form whole.
    const IoError wrapped = IoError::custom(ErrorKind::Other, IoError::from_os(EPIPE));
    EXPECT_EQ(
        wrapped.debug(),
        R"(Custom { kind: Other, error: Os { code: 32, kind: BrokenPipe, message: "Broken pipe" } })");
    EXPECT_EQ(wrapped.display(), "Broken pipe (os error 32)");
    EXPECT_EQ(wrapped.kind(), ErrorKind::Other);
}

TEST(IoError, LastOsErrorTakesErrno) {
    // errno is set just before the call so last_os_error reads this value and not one left behind
    // by earlier code.
    errno = ENOTDIR;
    EXPECT_EQ(IoError::last_os_error().kind(), ErrorKind::NotADirectory);
}

TEST(IoError, StatusAndResultCarryTheError) {
    // RUNNER_TRY returns from the lambda with the failed result's error, so return {} is reached
    // only when the result holds a value.
    const auto fails = []() -> IoStatus {
        RUNNER_TRY(IoResult<int>(IoError::from_kind(ErrorKind::TimedOut)));
        return {};
    };
    const IoStatus status = fails();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().debug(), "Kind(TimedOut)");
}

}  // namespace
}  // namespace runner
