#include <runner/base/process.hpp>

#include <windows.h>

// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "wide_text.hpp"

namespace runner {

std::vector<std::string> process_arguments() {
    // The wide command line is the system's own: the narrow one the C runtime makes
    // from it passes through the ANSI code page and loses what it cannot hold.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (wide == nullptr)
        return args;
    args.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        args.push_back(windows::to_utf8(wide[i]));
    LocalFree(wide);
    return args;
}

void ignore_broken_pipe_signal() {
    // Nothing to do: a write to a pipe without a reader fails with an error here.
}

std::uint64_t current_process_id() {
    return GetCurrentProcessId();
}

void end_process(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace runner
