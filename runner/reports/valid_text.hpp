// Report text must be valid UTF-8: bytes that are not are decoded with U+FFFD first.
#pragma once

#include <string>
#include <string_view>

#include <runner/base/utf8.hpp>

namespace runner {

// The bytes themselves when they are valid UTF-8, otherwise their lossy decoding,
// kept in storage.
inline std::string_view as_valid_utf8(std::string_view bytes, std::string& storage) {
    if (is_valid_utf8(bytes))
        return bytes;
    storage = utf8_lossy(bytes);
    return storage;
}

}  // namespace runner
