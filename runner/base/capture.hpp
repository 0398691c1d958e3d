// Per-thread redirection of printed output into a capture buffer.
//
// Every write to standard output or error made through the program's printing
// facilities (once the routing is installed, see stream_routing.hpp) lands in the
// capture buffer of the writing thread when it has one, and otherwise goes
// straight to file descriptor 1 or 2.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include <runner/base/capture_buffer.hpp>
#include <runner/base/io_error.hpp>

namespace runner {

enum class StdStream : unsigned char { out, err };

// Writes to the calling thread's capture buffer, or to the process's stream.
IoStatus write_std_stream(StdStream stream, std::string_view bytes);

// The calling thread's capture buffer; null when its output is not captured. The
// thread's CaptureScope keeps it alive.
CaptureBuffer* current_capture();

// Replaces the calling thread's capture buffer and returns the previous one.
CaptureBuffer* exchange_capture(CaptureBuffer* buffer);

// Redirects the calling thread's output into a buffer for the life of the scope, and
// keeps the buffer alive as long.
class CaptureScope {
  public:
    explicit CaptureScope(std::shared_ptr<CaptureBuffer> buffer)
        : buffer_(std::move(buffer)), previous_(exchange_capture(buffer_.get())) {}
    ~CaptureScope() { exchange_capture(previous_); }
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;

  private:
    std::shared_ptr<CaptureBuffer> buffer_;
    CaptureBuffer* previous_;
};

// The lock that every uncaptured write to the process's streams takes. A thread
// that ends the process keeps it, so that no other thread writes after it.
std::recursive_mutex& std_streams_lock();

}  // namespace runner
