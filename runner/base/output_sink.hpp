// Where report bytes go: standard output in a run, memory in tests.
#pragma once

#include <string>
#include <string_view>

#include <runner/base/io_error.hpp>

namespace runner {

class OutputSink {
  public:
    virtual ~OutputSink() = default;
    // Writes all the bytes, unbuffered, or returns the error of the write that failed.
    virtual IoStatus write(std::string_view bytes) = 0;
};

// Writes straight to a file descriptor, retrying partial and interrupted writes.
class FdSink final : public OutputSink {
  public:
    explicit FdSink(int fd) : fd_(fd) {}
    IoStatus write(std::string_view bytes) override;

  private:
    int fd_;
};

// Collects the bytes in memory.
class StringSink final : public OutputSink {
  public:
    IoStatus write(std::string_view bytes) override {
        text_.append(bytes);
        return {};
    }
    const std::string& text() const { return text_; }
    // Empties the text and keeps its memory, for a sink that is written again.
    void clear() { text_.clear(); }
    std::string& text() { return text_; }

  private:
    std::string text_;
};

}  // namespace runner
