#include <runner/reports/junit_names.hpp>

#include <array>

namespace runner {
namespace {

// Unicode White_Space characters above ASCII, in UTF-8.
constexpr std::array<std::string_view, 19> wide_spaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool is_ascii_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The byte length of the white space character at the front (or the back) of text, or 0.
template <bool at_front>
std::size_t space_at(std::string_view text) {
    if (is_ascii_space(at_front ? text.front() : text.back()))
        return 1;
    for (const std::string_view space : wide_spaces) {
        if (at_front ? text.starts_with(space) : text.ends_with(space))
            return space.size();
    }
    return 0;
}

std::string_view trim(std::string_view text) {
    for (std::size_t n = 0; !text.empty() && (n = space_at<true>(text)) != 0;)
        text.remove_prefix(n);
    for (std::size_t n = 0; !text.empty() && (n = space_at<false>(text)) != 0;)
        text.remove_suffix(n);
    return text;
}

// The pieces that cutting at every separator, scanning from the left, gives: their
// number (up to 3 is enough here) and where the last one starts.
struct Cut {
    std::size_t pieces = 1;
    std::size_t first_end = 0;
    std::size_t last_start = 0;
};

Cut cut_at(std::string_view name, std::string_view separator) {
    Cut cut;
    std::size_t from = 0;
    for (std::size_t at = 0; (at = name.find(separator, from)) != std::string_view::npos;) {
        if (cut.pieces == 1)
            cut.first_end = at;
        ++cut.pieces;
        cut.last_start = at + separator.size();
        from = cut.last_start;
    }
    return cut;
}

JunitName unit_name(std::string_view name) {
    const Cut cut = cut_at(name, "::");
    if (cut.pieces == 1)
        return {"root", name};
    return {name.substr(0, cut.last_start - 2), name.substr(cut.last_start)};
}

JunitName doctest_name(std::string_view name) {
    const Cut cut = cut_at(name, " - ");
    if (cut.pieces != 2)
        return {"doctest", name};
    return {trim(name.substr(0, cut.first_end)), trim(name.substr(cut.last_start))};
}

}  // namespace

JunitName junit_name(const TestDescriptor& desc) {
    switch (desc.kind) {
        case TestKind::unit:
            return unit_name(desc.name);
        case TestKind::doctest:
            return doctest_name(desc.name);
        case TestKind::integration:
            return {"integration", desc.name};
        case TestKind::unknown:
            break;
    }
    return {"unknown", desc.name};
}

}  // namespace runner
