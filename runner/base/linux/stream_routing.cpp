/*
 * Swaps the C library's stdout and stderr for unbuffered cookie streams whose writes go through
 * write_std_stream, after route_cpp_streams has routed the C++ streams the same way.
 */
#include <runner/base/stream_routing.hpp>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <new>

#include <runner/base/capture.hpp>
#include <runner/base/routing_streambuf.hpp>

namespace runner {
namespace {

template <StdStream stream>
ssize_t cookie_write(void*, const char* data, std::size_t size) {
    try {
        const IoStatus status = write_std_stream(stream, {data, size});
        if (status)
            return static_cast<ssize_t>(size);
        errno = status.error().os_code().value_or(EIO);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;  // no exception may cross the C library
    }
    return -1;
}

template <StdStream stream>
IoResult<FILE*> open_routed_file() {
    // Only a write callback is given, so reads, seeks and close are absent, and the cookie is
    // unused.
    FILE* file = fopencookie(nullptr, "w", {nullptr, &cookie_write<stream>, nullptr, nullptr});
    if (file == nullptr)
        return IoError::last_os_error();
    // Unbuffered, so each C write reaches the router at once instead of when a buffer fills.
    if (setvbuf(file, nullptr, _IONBF, 0) != 0)
        return IoError::from_kind(ErrorKind::Other);
    return file;
}

}  // namespace

IoStatus detail::install_platform_routing() {
    const auto out = open_routed_file<StdStream::out>();
    if (!out)
        return out.error();
    const auto err = open_routed_file<StdStream::err>();
    if (!err)
        return err.error();
    // What is still buffered was written before the routing and goes out first.
    route_cpp_streams();
    std::fflush(stdout);
    std::fflush(stderr);
    // The previous FILE objects are not closed; glibc declares stdout and stderr as assignable
    // variables.
    stdout = out.value();
    stderr = err.value();
    return {};
}

void hold_c_streams() {
    // Takes each stream's stdio lock, so other threads' C output on them waits; nothing here
    // releases it.
    flockfile(stdout);
    flockfile(stderr);
}

}  // namespace runner
