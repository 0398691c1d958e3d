// Routes the program's printing facilities through the per-thread capture:
// the C streams stdout and stderr and the C++ streams std::cout, std::cerr and
// std::clog. Direct writes to file descriptors are not affected.
//
// Per platform (linux/stream_routing.cpp, windows/stream_routing.cpp):
// hold_c_streams() and detail::install_platform_routing(), with the routing itself.
// stream_routing.cpp: install_capture_routing().
#pragma once

#include <runner/base/io_error.hpp>

namespace runner {

// Installs the routing once per process; later calls do nothing. It stays in
// place for the life of the process. Pending buffered output is flushed first.
// The first call must come while no other thread prints: the run makes it before
// its first case starts.
IoStatus install_capture_routing();

// Takes the locks of the C streams stdout and stderr for the calling thread and
// never gives them back: a thread that ends the process keeps every other thread
// from printing after it, and a call that writes twice (puts) finishes whole first.
void hold_c_streams();

namespace detail {
// The platform's part of install_capture_routing(), run once.
IoStatus install_platform_routing();
}  // namespace detail

}  // namespace runner
