// Stack traces for failure reports.
//
// Per platform (linux/backtrace.cpp, windows/backtrace.cpp): capture_backtrace().
// backtrace.cpp: backtrace_enabled().
#pragma once

#include <string>

namespace runner {

// Whether the backtrace setting asks for stack traces: set to anything but "0".
// Read once per process.
bool backtrace_enabled();

// The calling thread's stack, innermost frame first, without this function's frame:
// "stack backtrace:\n" and one line per frame.
std::string capture_backtrace();

}  // namespace runner
