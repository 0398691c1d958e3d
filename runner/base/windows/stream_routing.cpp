#include <runner/base/stream_routing.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include <runner/base/capture.hpp>
#include <runner/base/routing_streambuf.hpp>

// The C runtime's stdout and stderr cannot be replaced here, so the link wraps the C
// output functions (--wrap, see CMakeLists.txt): once the routing is installed, what a
// program writes to stdout or stderr through them goes where its thread's output goes.
// Output to other streams, and everything before the routing, takes the real path.

namespace runner {
namespace {

std::atomic<bool> routed{false};

// The routed stream a FILE stands for, or nothing.
std::optional<StdStream> routed_stream(FILE* file) {
    if (!routed.load(std::memory_order_acquire))
        return std::nullopt;
    if (file == stdout)
        return StdStream::out;
    if (file == stderr)
        return StdStream::err;
    return std::nullopt;
}

// Writes for a C function: true, or false with errno set. No exception may cross it.
bool route(StdStream stream, std::string_view bytes) noexcept {
    try {
        const IoStatus status = write_std_stream(stream, bytes);
        if (status)
            return true;
        errno = EIO;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
    return false;
}

using Formatter = int (*)(char*, std::size_t, const char*, va_list);

// Formats into a string and routes it: the character count, or -1.
int route_formatted(StdStream stream, Formatter format, const char* text, va_list args) noexcept {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int length = format(small, sizeof small, text, copy);
    va_end(copy);
    if (length < 0)
        return -1;
    if (static_cast<std::size_t>(length) < sizeof small)
        return route(stream, {small, static_cast<std::size_t>(length)}) ? length : -1;
    try {
        std::string big(static_cast<std::size_t>(length) + 1, '\0');
        format(big.data(), big.size(), text, args);
        big.pop_back();
        return route(stream, big) ? length : -1;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;
    }
}

int mingw_format(char* buffer, std::size_t size, const char* text, va_list args) {
    return __mingw_vsnprintf(buffer, size, text, args);
}

// The C runtime's own formatting, for the functions that use it.
int crt_format(char* buffer, std::size_t size, const char* text, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = _vscprintf(text, copy);
    va_end(copy);
    if (length < 0 || size == 0)
        return length;
    const std::size_t fits = std::min(size - 1, static_cast<std::size_t>(length));
    (void)_vsnprintf(buffer, fits, text, args);
    buffer[fits] = '\0';
    return length;
}

}  // namespace

IoStatus detail::install_platform_routing() {
    // What is still buffered was written before the routing and goes out first.
    route_cpp_streams();
    std::fflush(stdout);
    std::fflush(stderr);
    routed.store(true, std::memory_order_release);
    return {};
}

void hold_c_streams() {
    _lock_file(stdout);
    _lock_file(stderr);
}

}  // namespace runner

using runner::route;
using runner::route_formatted;
using runner::routed_stream;
using runner::StdStream;

extern "C" {
// Referenced at link time so that this file is part of every program.
extern const int runner_stream_routing_anchor;
const int runner_stream_routing_anchor = 1;

std::size_t __real_fwrite(const void*, std::size_t, std::size_t, FILE*);
int __real_fputs(const char*, FILE*);
int __real_puts(const char*);
int __real_fputc(int, FILE*);
int __real_putc(int, FILE*);
int __real_putchar(int);
int __real___mingw_vfprintf(FILE*, const char*, va_list);
int __real___mingw_vprintf(const char*, va_list);
int __real_vfprintf(FILE*, const char*, va_list);
int __real_vprintf(const char*, va_list);

std::size_t __wrap_fwrite(const void* data, std::size_t size, std::size_t count, FILE* file) {
    const auto stream = routed_stream(file);
    if (!stream)
        return __real_fwrite(data, size, count, file);
    if (size == 0 || count == 0)
        return 0;
    return route(*stream, {static_cast<const char*>(data), size * count}) ? count : 0;
}

int __wrap_fputs(const char* text, FILE* file) {
    const auto stream = routed_stream(file);
    if (!stream)
        return __real_fputs(text, file);
    return route(*stream, text) ? 0 : EOF;
}

int __wrap_puts(const char* text) {
    const auto stream = routed_stream(stdout);
    if (!stream)
        return __real_puts(text);
    // One write, so that the line and its end arrive together.
    try {
        std::string line(text);
        line.push_back('\n');
        return route(*stream, line) ? 0 : EOF;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return EOF;
    }
}

static int put_one(int ch, StdStream stream) {
    const char c = static_cast<char>(ch);
    return route(stream, {&c, 1}) ? static_cast<unsigned char>(c) : EOF;
}

int __wrap_fputc(int ch, FILE* file) {
    const auto stream = routed_stream(file);
    return stream ? put_one(ch, *stream) : __real_fputc(ch, file);
}

int __wrap_putc(int ch, FILE* file) {
    const auto stream = routed_stream(file);
    return stream ? put_one(ch, *stream) : __real_putc(ch, file);
}

int __wrap_putchar(int ch) {
    const auto stream = routed_stream(stdout);
    return stream ? put_one(ch, *stream) : __real_putchar(ch);
}

int __wrap___mingw_vfprintf(FILE* file, const char* text, va_list args) {
    const auto stream = routed_stream(file);
    return stream ? route_formatted(*stream, &runner::mingw_format, text, args)
                  : __real___mingw_vfprintf(file, text, args);
}

int __wrap___mingw_vprintf(const char* text, va_list args) {
    const auto stream = routed_stream(stdout);
    return stream ? route_formatted(*stream, &runner::mingw_format, text, args)
                  : __real___mingw_vprintf(text, args);
}

int __wrap_vfprintf(FILE* file, const char* text, va_list args) {
    const auto stream = routed_stream(file);
    return stream ? route_formatted(*stream, &runner::crt_format, text, args)
                  : __real_vfprintf(file, text, args);
}

int __wrap_vprintf(const char* text, va_list args) {
    const auto stream = routed_stream(stdout);
    return stream ? route_formatted(*stream, &runner::crt_format, text, args)
                  : __real_vprintf(text, args);
}

int __wrap_fprintf(FILE* file, const char* text, ...) {
    va_list args;
    va_start(args, text);
    const int rc = __wrap_vfprintf(file, text, args);
    va_end(args);
    return rc;
}

int __wrap_printf(const char* text, ...) {
    va_list args;
    va_start(args, text);
    const int rc = __wrap_vprintf(text, args);
    va_end(args);
    return rc;
}
}
