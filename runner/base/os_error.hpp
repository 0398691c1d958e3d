// The operating system's error codes: the calling thread's last one, its message text
// and the kind of error it is.
//
// Per platform (linux/os_error.cpp, windows/os_error.cpp): all of it.
#pragma once

#include <string>

#include <runner/base/io_error.hpp>

namespace runner {

int last_os_error_code();
std::string os_error_message(int code);
ErrorKind error_kind_from_os(int code);

}  // namespace runner
