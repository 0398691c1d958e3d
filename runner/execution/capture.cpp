/*
 * Routes standard stream writes: bytes go into the calling thread's capture buffer while it
 * accepts them. Otherwise they go to the real descriptor under a process-wide recursive lock.
 * exchange_capture installs a buffer and returns the previous one for restoring.
 */
#include "execution/capture.hpp"

#include <unistd.h>

#include <utility>

#include "execution/fd_write.hpp"

namespace runner {
namespace {

thread_local std::shared_ptr<CaptureBuffer> thread_capture;

}  // namespace

IoStatus write_std_stream(StdStream stream, std::string_view bytes) {
    if (CaptureBuffer* buffer = thread_capture.get(); buffer != nullptr && buffer->append(bytes))
        return {};
    std::lock_guard lock(std_streams_lock());
    return write_all(stream == StdStream::out ? STDOUT_FILENO : STDERR_FILENO, bytes);
}

std::shared_ptr<CaptureBuffer> current_capture() {
    return thread_capture;
}

std::shared_ptr<CaptureBuffer> exchange_capture(std::shared_ptr<CaptureBuffer> buffer) {
    return std::exchange(thread_capture, std::move(buffer));
}

std::recursive_mutex& std_streams_lock() {
    // Never destroyed: abandoned workers may still write while the process exits.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

}  // namespace runner
