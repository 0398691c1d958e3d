#include <runner/base/stream_routing.hpp>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <new>
#include <streambuf>

#include <runner/base/capture.hpp>

namespace runner {
namespace {

// An unbuffered stream buffer: every output operation becomes one routed write.
class RoutingStreambuf final : public std::streambuf {
  public:
    explicit RoutingStreambuf(StdStream stream) : stream_(stream) {}

  protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return write_std_stream(stream_, {&c, 1}) ? ch : traits_type::eof();
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return write_std_stream(stream_, {s, static_cast<std::size_t>(n)}) ? n : 0;
    }

  private:
    StdStream stream_;
};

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
    FILE* file = fopencookie(nullptr, "w", {nullptr, &cookie_write<stream>, nullptr, nullptr});
    if (file == nullptr)
        return IoError::last_os_error();
    if (setvbuf(file, nullptr, _IONBF, 0) != 0)
        return IoError::from_kind(ErrorKind::Other);
    return file;
}

IoStatus install() {
    const auto out = open_routed_file<StdStream::out>();
    if (!out)
        return out.error();
    const auto err = open_routed_file<StdStream::err>();
    if (!err)
        return err.error();
    // Never destroyed: the streams are used until the process ends.
    auto* out_buf = new RoutingStreambuf(StdStream::out);
    auto* err_buf = new RoutingStreambuf(StdStream::err);

    // What is still buffered was written before the routing and goes out first.
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(stdout);
    std::fflush(stderr);

    stdout = out.value();
    stderr = err.value();
    std::cout.rdbuf(out_buf);
    std::cerr.rdbuf(err_buf);
    std::clog.rdbuf(err_buf);
    return {};
}

}  // namespace

IoStatus install_capture_routing() {
    static std::once_flag once;
    static IoStatus* result = nullptr;  // never destroyed, like the routing itself
    std::call_once(once, [] { result = new IoStatus(install()); });
    return *result;
}

void hold_c_streams() {
    flockfile(stdout);
    flockfile(stderr);
}

}  // namespace runner
