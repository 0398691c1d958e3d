// A file the runner writes a record into: the log file named by --logfile, line by
// line, or a test engine's JUnit document. Created or truncated.
//
// Per platform (linux/log_file.cpp, windows/log_file.cpp): LogFile::create().
// log_file.cpp: the rest of LogFile.
#pragma once

#include <filesystem>
#include <string_view>

#include <runner/base/io_error.hpp>
#include <runner/base/output_sink.hpp>

namespace runner {

class LogFile final : public OutputSink {
  public:
    // Creates the file, or truncates an existing one, for writing only.
    static IoResult<LogFile> create(const std::filesystem::path& path);

    LogFile(LogFile&& other) noexcept;
    // Never assigned: an assignment would have to close the file it replaces and
    // report that close's error.
    LogFile& operator=(LogFile&&) = delete;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile() override;

    // Writes the bytes as they are, all of them or an error.
    IoStatus write(std::string_view bytes) override;

  private:
    explicit LogFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace runner
