// Reading a whole file as UTF-8 text.
#pragma once

#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>

#include <runner/base/io_error.hpp>

namespace dashboard_layout_tests {

// The outcome of reading a text file: its text, or the I/O error.
class TextRead {
  public:
    explicit TextRead(runner::IoResult<std::string> result) : result_(std::move(result)) {}

    // The text; aborts with "{context}: {debug rendering of the error}" otherwise.
    std::string expect(std::string_view context,
                       std::source_location where = std::source_location::current()) &&;
    runner::IoResult<std::string>& result() { return result_; }

  private:
    runner::IoResult<std::string> result_;
};

// Opens the file, reads every byte and requires valid UTF-8.
TextRead read_file(const std::filesystem::path& path);

}  // namespace dashboard_layout_tests
