/*
 * Collects captured bytes under a mutex: close hands them over and makes later appends fail.
 * try_take hands over what has gathered without closing, or nothing when the mutex is busy.
 */
#include "execution/capture_buffer.hpp"

#include <utility>

namespace runner {

bool CaptureBuffer::append(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (closed_)
        return false;
    bytes_.append(bytes);
    return true;
}

std::string CaptureBuffer::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    return std::exchange(bytes_, {});
}

std::optional<std::string> CaptureBuffer::try_take() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    return std::exchange(bytes_, {});
}

}  // namespace runner
