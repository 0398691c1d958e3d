#include <runner/base/capture_buffer.hpp>

#include <algorithm>
#include <utility>

#include <runner/base/large_buffer.hpp>

namespace runner {

namespace {

// Most cases print a few lines: one allocation holds them, where growing from empty
// would take six, each also cached by the thread and released when it ends.
constexpr std::size_t first_capacity = 1024;

}  // namespace

bool CaptureBuffer::append(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (closed_)
        return false;
    if (bytes_.capacity() < first_capacity)
        bytes_.reserve(std::max(first_capacity, bytes_.size() + bytes.size()));
    append_large(bytes_, bytes);
    return true;
}

std::string CaptureBuffer::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    printed_ = !bytes_.empty();
    // A short output kept for the report should not hold the whole first allocation.
    if (bytes_.size() < bytes_.capacity() / 4)
        bytes_.shrink_to_fit();
    return std::exchange(bytes_, {});
}

void CaptureBuffer::reopen() {
    // Locked although nobody else holds the buffer: the lock orders this after the
    // last write of a thread the case started, which a count of owners does not.
    std::lock_guard lock(mutex_);
    bytes_.clear();
    // A case that printed is likely followed by one that prints: its first block is
    // allocated here, on the thread that frees it after the report, and not on the
    // worker, whose first allocation would set up a heap cache of its own.
    if (printed_)
        bytes_.reserve(first_capacity);
    closed_ = false;
}

std::optional<std::string> CaptureBuffer::try_take() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    return std::exchange(bytes_, {});
}

}  // namespace runner
