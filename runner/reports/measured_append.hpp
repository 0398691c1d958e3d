// Conversions of large texts run twice, first to measure their result and then to
// write it, so that the result is allocated once: growing it would hold the old and
// the new copy of the text at the same time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <runner/base/large_buffer.hpp>

namespace runner {

// From this input size on the result is measured first; below it the second copy
// that a regrowth holds for a moment is small beside the process.
inline constexpr std::size_t measure_from_size = std::size_t{8} << 20;

// Room left after a measured result for what usually follows it, such as the end of
// a record or of an element.
inline constexpr std::size_t measured_slack = 4096;

// Stands in for the output string while a conversion is measured.
struct LengthCounter {
    std::size_t length = 0;

    void append(std::string_view text) { length += text.size(); }
    void append(const char*, std::size_t size) { length += size; }
};

// Calls convert(out), which appends the conversion of input_size bytes, having
// reserved room for it: the measured length and some slack for a large input,
// otherwise the input size and a little.
template <typename Convert>
void append_measured(std::string& out, std::size_t input_size, Convert&& convert) {
    std::size_t room = input_size + 32;
    if (input_size >= measure_from_size) {
        LengthCounter counter;
        convert(counter);
        room = counter.length + measured_slack;
    }
    reserve_large(out, out.size() + room);
    convert(out);
}

}  // namespace runner
