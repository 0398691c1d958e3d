#include <runner/base/threads.hpp>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "wide_text.hpp"

namespace runner {
namespace {

// The thread that ran the C runtime's start-up, which runs main.
const DWORD main_thread_id = GetCurrentThreadId();

std::size_t page_size() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
}

}  // namespace

ThreadStack make_thread_stack(std::size_t /*size*/) {
    // The toolchain's threads take the system's own stack, sized at creation.
    return {};
}

void free_thread_stack(ThreadStack /*stack*/) {}

std::size_t usable_stack_size(std::size_t requested) {
    const std::size_t page = page_size();
    // The smallest stack the system reserves is its allocation granularity.
    std::size_t size = std::max<std::size_t>(requested, std::size_t{64} << 10);
    if (size > SIZE_MAX - page)
        return size - size % page;
    return (size + page - 1) / page * page;
}

long current_thread_id() {
    return static_cast<long>(GetCurrentThreadId());
}

bool is_main_thread() {
    return GetCurrentThreadId() == main_thread_id;
}

void set_system_thread_name(std::string_view name) {
    // SetThreadDescription came with Windows 10 1607: looked up, not linked.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto set_description = [] {
        const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        const FARPROC proc =
            kernel != nullptr ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
        SetDescription fn = nullptr;
        static_assert(sizeof fn == sizeof proc);
        std::memcpy(&fn, &proc, sizeof fn);  // the documented signature, not FARPROC's
        return fn;
    }();
    if (set_description == nullptr)
        return;
    const std::wstring wide = windows::to_utf16(name);
    (void)set_description(GetCurrentThread(), wide.c_str());
}

}  // namespace runner
