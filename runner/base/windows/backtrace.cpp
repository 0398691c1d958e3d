/*
 * Builds a text backtrace of the calling thread on Windows. capture_backtrace takes up to 62
 * return addresses, skipping its own frame, and hands each to describe_frame. That writes the
 * address, then the nearest exported function name found by walking the module's export directory,
 * then the module's file and the address's offset from the module's base.
 */
#include <runner/base/backtrace.hpp>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "wide_text.hpp"

namespace runner {
namespace {

// The name of the exported function at or before the address within its image, when
// the image exports one (a program linked statically usually exports none).
std::string exported_name(HMODULE module, std::uintptr_t address) {
    // A module handle is the image's base address, so its headers are read in place.
    const auto base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return {};
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (dir.VirtualAddress == 0 || dir.Size == 0)
        return {};
    const auto* exports =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
    // Export entries are offsets from the base: at base 0x140000000, address 0x140001234 gives
    // offset 0x1234.
    const std::uintptr_t offset = address - reinterpret_cast<std::uintptr_t>(base);
    std::uintptr_t best = 0;
    const char* best_name = nullptr;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        // ordinals[i] pairs names[i] with its entry in the functions table.
        const std::uintptr_t start = functions[ordinals[i]];
        // Keeps the highest start not past the offset; with starts 0x1000 and 0x1200 and offset
        // 0x1234, 0x1200 wins, and of equal starts the later name wins.
        if (start <= offset && start >= best) {
            best = start;
            best_name = reinterpret_cast<const char*>(base + names[i]);
        }
    }
    return best_name != nullptr ? std::string(best_name) : std::string();
}

std::string describe_frame(void* address) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%016llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
    std::string line = text;
    HMODULE module = nullptr;
    // Finds the module holding the address without taking a reference, so nothing needs freeing;
    // an address in no module leaves the bare hex line.
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &module) == 0)
        return line;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    if (const std::string name = exported_name(module, at); !name.empty())
        line.append(" in ").append(name);
    wchar_t file[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, file, MAX_PATH);
    if (length > 0) {
        // The offset is from the module's base, not from the exported name.
        std::snprintf(
            text, sizeof text, "+0x%llx",
            static_cast<unsigned long long>(at - reinterpret_cast<std::uintptr_t>(module)));
        line.append(" (").append(windows::to_utf8({file, length})).append(text).append(")");
    }
    return line;
}

}  // namespace

std::string capture_backtrace() {
    void* frames[62];  // the most the call takes on older systems
    const USHORT count = CaptureStackBackTrace(1, 62, frames, nullptr);
    std::string out = "stack backtrace:\n";
    char index[16];
    for (USHORT i = 0; i < count; ++i) {
        // Pads the frame index to four columns so lines align.
        std::snprintf(index, sizeof index, "%4d: ", static_cast<int>(i));
        out.append(index).append(describe_frame(frames[i])).push_back('\n');
    }
    return out;
}

}  // namespace runner
