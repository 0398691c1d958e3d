#include <runner/base/output_sink.hpp>

#include <mutex>

#include <runner/base/capture.hpp>
#include <runner/base/fd_write.hpp>

namespace runner {

IoStatus FdSink::write(std::string_view bytes) {
    if (fd_ == 1 || fd_ == 2) {
        // The process's own streams: a thread that ends the process holds them.
        std::lock_guard lock(std_streams_lock());
        return write_all(fd_, bytes);
    }
    return write_all(fd_, bytes);
}

}  // namespace runner
