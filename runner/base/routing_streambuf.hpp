// The C++ standard streams' buffer while output is routed through the runner.
#pragma once

#include <streambuf>

#include <runner/base/capture.hpp>

namespace runner {

// An unbuffered stream buffer: every output operation becomes one routed write.
class RoutingStreambuf final : public std::streambuf {
  public:
    explicit RoutingStreambuf(StdStream stream) : stream_(stream) {}

  protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

  private:
    StdStream stream_;
};

// Points std::cout, std::cerr and std::clog at routing buffers, which are never
// destroyed: the streams are used until the process ends. Whatever they still buffer
// is flushed first.
void route_cpp_streams();

}  // namespace runner
