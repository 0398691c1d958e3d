// The capture buffer of one case, shared by its worker and the threads it starts.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace runner {

// Always owned by a shared_ptr: a thread a case starts takes a share of it.
class CaptureBuffer : public std::enable_shared_from_this<CaptureBuffer> {
  public:
    // Appends the bytes, unless the case has already taken its output; false then,
    // and the writer sends them to the process's stream instead.
    bool append(std::string_view bytes);

    // The bytes written so far. Later writes are no longer captured.
    std::string close();

    // Empty and open again, for another case: only for a buffer nobody else holds.
    void reopen();

    // The bytes written so far, unless another thread holds the lock at this moment.
    std::optional<std::string> try_take();

  private:
    std::mutex mutex_;
    std::string bytes_;
    bool closed_ = false;
    bool printed_ = false;  // whether the last case's output, at close, was not empty
};

}  // namespace runner
