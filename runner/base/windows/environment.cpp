#include <runner/base/environment.hpp>

#include <windows.h>

#include "wide_text.hpp"

namespace runner {

std::optional<std::string> raw_environment(std::string_view name) {
    const std::wstring wide_name = windows::to_utf16(name);
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
        if (size == 0) {
            // An empty value is set; a missing one is not.
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return std::nullopt;
            return std::string();
        }
        if (size < value.size()) {
            value.resize(size);
            return windows::to_utf8(value);
        }
        value.resize(size);  // the size with its terminator; the value may still grow
    }
}

}  // namespace runner
