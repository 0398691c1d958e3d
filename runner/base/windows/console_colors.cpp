/*
 * Turns UTF-8 text carrying colour sequences into console output: write_console cuts the bytes at
 * each recognised sequence, writes the text between them as UTF-16 through write_text, and applies
 * each sequence through set_color. The console's attributes from before the first colour are
 * captured once and shared by later calls, so a colour swaps only the foreground bits and a reset
 * restores them.
 */
#include "console_colors.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "wide_text.hpp"

namespace runner::windows {
namespace {

constexpr WORD foreground_mask =
    FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY;

struct ColorSequence {
    std::string_view bytes;
    std::optional<WORD> foreground;  // nothing: the attributes the console had
};

constexpr std::array<ColorSequence, 5> sequences{{
    {"\x1b[0m", std::nullopt},
    {"\x1b[31m", FOREGROUND_RED},
    {"\x1b[32m", FOREGROUND_GREEN},
    {"\x1b[33m", FOREGROUND_RED | FOREGROUND_GREEN},
    {"\x1b[36m", FOREGROUND_GREEN | FOREGROUND_BLUE},
}};

// Writes at most 16384 UTF-16 units per call; the loop resumes after a partial write, and a write
// of nothing is an error rather than an endless loop.
IoStatus write_text(HANDLE console, std::string_view bytes) {
    std::wstring text = to_utf16(bytes);
    std::wstring_view rest = text;
    while (!rest.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 14));
        DWORD written = 0;
        if (WriteConsoleW(console, rest.data(), chunk, &written, nullptr) == 0)
            return IoError::last_os_error();
        if (written == 0)
            return IoError::with_message(ErrorKind::WriteZero, "failed to write whole buffer");
        rest.remove_prefix(written);
    }
    return {};
}

// The attributes the console had before the first colour; a reset returns to them.
WORD original_attributes(HANDLE console) {
    // Queried through the first call's handle only; if that query fails, plain red, green and blue
    // stays as the original.
    static std::once_flag once;
    static WORD original = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
    std::call_once(once, [console] {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (GetConsoleScreenBufferInfo(console, &info) != 0)
            original = info.wAttributes;
    });
    return original;
}

IoStatus set_color(HANDLE console, const ColorSequence& sequence) {
    const WORD original = original_attributes(console);
    // Example: BACKGROUND_BLUE with all four foreground bits, plus a green sequence, gives
    // BACKGROUND_BLUE | FOREGROUND_GREEN, so intensity is dropped.
    const WORD attributes =
        sequence.foreground
            ? static_cast<WORD>((original & ~foreground_mask) | *sequence.foreground)
            : original;
    if (SetConsoleTextAttribute(console, attributes) == 0)
        return IoError::last_os_error();
    return {};
}

}  // namespace

IoStatus write_console(HANDLE console, std::string_view bytes) {
    std::size_t text_start = 0;
    std::size_t at = bytes.find('\x1b');
    while (at != std::string_view::npos) {
        const std::string_view rest = bytes.substr(at);
        const auto match =
            std::find_if(sequences.begin(), sequences.end(),
                         [&](const ColorSequence& s) { return rest.starts_with(s.bytes); });
        // An ESC that starts no known sequence stays in the text: the search moves past it and
        // text_start is kept.
        if (match == sequences.end()) {
            at = bytes.find('\x1b', at + 1);
            continue;
        }
        if (at > text_start) {
            if (IoStatus status = write_text(console, bytes.substr(text_start, at - text_start));
                !status)
                return status;
        }
        if (IoStatus status = set_color(console, *match); !status)
            return status;
        // For a, ESC [32m, b: at is 1, a is written, green is set, text_start becomes 6, and b is
        // written after the loop.
        text_start = at + match->bytes.size();
        at = bytes.find('\x1b', text_start);
    }
    if (text_start < bytes.size())
        return write_text(console, bytes.substr(text_start));
    return {};
}

}  // namespace runner::windows
