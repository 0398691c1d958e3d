/*
 * Formats the calling thread's stack as numbered lines. Each line holds the frame's address and,
 * where dladdr resolves it, the demangled symbol and the object file with the address's offset
 * from that file's load base.
 */
#include <runner/base/backtrace.hpp>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace runner {
namespace {

std::string demangle(const char* symbol) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
    // A symbol that is not a mangled C++ name, or that fails to demangle, is kept as it was.
    return status == 0 && name ? std::string(name.get()) : std::string(symbol);
}

std::string describe_frame(void* address) {
    char text[64];
    std::snprintf(text, sizeof text, "%p", address);
    std::string line = text;
    Dl_info info{};
    if (dladdr(address, &info) == 0)
        return line;
    if (info.dli_sname != nullptr)
        line.append(" in ").append(demangle(info.dli_sname));
    if (info.dli_fname != nullptr) {
        const auto offset = reinterpret_cast<std::uintptr_t>(address) -
                            reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        std::snprintf(text, sizeof text, "+0x%jx", static_cast<std::uintmax_t>(offset));
        line.append(" (").append(info.dli_fname).append(text).append(")");
    }
    return line;
}

}  // namespace

std::string capture_backtrace() {
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    std::string out = "stack backtrace:\n";
    char index[16];
    // Starting at 1 leaves out the frame of capture_backtrace itself, and the printed index is
    // renumbered from 0.
    for (int i = 1; i < count; ++i) {
        std::snprintf(index, sizeof index, "%4d: ", i - 1);
        out.append(index).append(describe_frame(frames[i])).push_back('\n');
    }
    return out;
}

}  // namespace runner
