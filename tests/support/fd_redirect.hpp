// For tests of what reaches the process's own streams, past any capture.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace runner::testing {

// Points a file descriptor at a temporary file for the life of the object.
class FdRedirect {
  public:
    explicit FdRedirect(int fd) : fd_(fd), saved_(dup(fd)), file_(std::tmpfile()) {
        dup2(fileno(file_), fd_);
    }
    ~FdRedirect() {
        restore();
        std::fclose(file_);
    }
    std::string text() {
        restore();
        std::string out;
        std::rewind(file_);
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_))
            out.append(buffer, n);
        return out;
    }

  private:
    void restore() {
        if (saved_ >= 0) {
            dup2(saved_, fd_);
            close(saved_);
            saved_ = -1;
        }
    }
    int fd_;
    int saved_;
    FILE* file_;
};

}  // namespace runner::testing
