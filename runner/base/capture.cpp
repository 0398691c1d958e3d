#include <runner/base/capture.hpp>

#include <utility>

#include <runner/base/fd_write.hpp>

namespace runner {
namespace {

// A plain pointer: a thread-local with a destructor would cost every new thread a
// registration with the C library.
thread_local CaptureBuffer* thread_capture = nullptr;

}  // namespace

IoStatus write_std_stream(StdStream stream, std::string_view bytes) {
    if (CaptureBuffer* buffer = thread_capture; buffer != nullptr && buffer->append(bytes))
        return {};
    std::lock_guard lock(std_streams_lock());
    return write_all(stream == StdStream::out ? 1 : 2, bytes);
}

CaptureBuffer* current_capture() {
    return thread_capture;
}

CaptureBuffer* exchange_capture(CaptureBuffer* buffer) {
    return std::exchange(thread_capture, buffer);
}

std::recursive_mutex& std_streams_lock() {
    // Never destroyed: abandoned workers may still write while the process exits.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

}  // namespace runner
