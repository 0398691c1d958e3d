// The log file named by --logfile: created or truncated, written line by line.
#pragma once

#include <filesystem>
#include <string_view>

#include <runner/base/io_error.hpp>

namespace runner {

class LogFile {
  public:
    // Creates the file, or truncates an existing one, for writing only.
    static IoResult<LogFile> create(const std::filesystem::path& path);

    LogFile(LogFile&& other) noexcept;
    LogFile& operator=(LogFile&& other) noexcept;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile();

    // Writes the bytes as they are, all of them or an error.
    IoStatus write(std::string_view bytes);

  private:
    explicit LogFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace runner
