// The log file: created empty or truncated, with the mode the umask leaves, and the
// errors of a path where no file can be made.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <runner/base/log_file.hpp>
#include "support/scratch_dir.hpp"

namespace runner {
namespace {

// dir_ comes from ScratchDirTest as the directory the tests create their files in.
class LogFileTest : public testing::ScratchDirTest {};

TEST_F(LogFileTest, CreatesWritesAndTruncates) {
    const auto path = dir_ / "run.log";
    {
        // Longer old content is written first, so an empty file right after create shows it was
        // truncated, not merely overwritten from the start.
        std::ofstream(path) << "an older and longer content\n";
        IoResult<LogFile> file = LogFile::create(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(read(path), "");
        ASSERT_TRUE(file.value().write("ok a\n"));
        // Writes through the moved-to object land after the earlier one, in the same file.
        LogFile moved = std::move(file.value());
        ASSERT_TRUE(moved.write("ok b\n"));
        EXPECT_EQ(read(path), "ok a\nok b\n");
    }
    // The content is still there after moved has gone out of scope.
    EXPECT_EQ(read(path), "ok a\nok b\n");
}

TEST_F(LogFileTest, NewFileGetsModeFromUmask) {
    // The umask is set to 022 only around create and restored at once, so other tests keep theirs.
    // The expected 0644 is 0666 with group and other write cleared.
    const mode_t old = ::umask(022);
    const IoResult<LogFile> file = LogFile::create(dir_ / "new.log");
    ::umask(old);
    ASSERT_TRUE(file);
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / "new.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(LogFileTest, MissingDirectoryIsAnOsError) {
    const IoResult<LogFile> file = LogFile::create(dir_ / "missing" / "run.log");
    ASSERT_FALSE(file);
    // The code 2 and the message text assume ENOENT is 2 and the usual strerror wording.
    EXPECT_EQ(file.error().debug(),
              "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }");
}

TEST_F(LogFileTest, DirectoryInPlaceOfFileIsAnOsError) {
    // The scratch directory itself is passed as the file path.
    const IoResult<LogFile> file = LogFile::create(dir_);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind(), ErrorKind::IsADirectory);
}

}  // namespace
}  // namespace runner
