/*
 * Sends every character that std::cout, std::cerr and std::clog write through write_std_stream,
 * which the capture routing relies on.
 */
#include <runner/base/routing_streambuf.hpp>

#include <iostream>

namespace runner {

RoutingStreambuf::int_type RoutingStreambuf::overflow(int_type ch) {
    // An eof argument writes nothing and still reports success.
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    return write_std_stream(stream_, {&c, 1}) ? ch : traits_type::eof();
}

std::streamsize RoutingStreambuf::xsputn(const char* s, std::streamsize n) {
    return write_std_stream(stream_, {s, static_cast<std::size_t>(n)}) ? n : 0;
}

void route_cpp_streams() {
    auto* out_buf = new RoutingStreambuf(StdStream::out);
    auto* err_buf = new RoutingStreambuf(StdStream::err);
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::cout.rdbuf(out_buf);
    std::cerr.rdbuf(err_buf);
    // clog shares cerr's buffer, so both reach standard error.
    std::clog.rdbuf(err_buf);
}

}  // namespace runner
