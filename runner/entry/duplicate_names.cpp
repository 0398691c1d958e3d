#include <runner/entry/duplicate_names.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace runner {
namespace {

std::string site_text(const TestDescriptor& desc) {
    return desc.source_file + ":" + std::to_string(desc.start_line) + ":" +
           std::to_string(desc.start_col);
}

// The first case, in table order, whose name an earlier case has, with that earlier
// case: one open-addressed table of places (+ 1, 0 for empty), no copy of a name.
template <typename Place>
std::optional<std::pair<std::size_t, std::size_t>> first_repeat(std::span<const TestCase> cases) {
    // Two thirds full at most: short probes, and little memory beside a large table.
    const std::size_t capacity = cases.size() + cases.size() / 2 + 1;
    std::vector<Place> slots(capacity, 0);
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string_view name = cases[i].desc.name;
        for (std::size_t at = hash(name) % capacity;; at = at + 1 == capacity ? 0 : at + 1) {
            if (slots[at] == 0) {
                slots[at] = static_cast<Place>(i + 1);
                break;
            }
            if (cases[slots[at] - 1].desc.name == name)
                return std::pair<std::size_t, std::size_t>{slots[at] - 1, i};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> duplicate_name_error(std::span<const TestCase> cases) {
    const std::optional<std::pair<std::size_t, std::size_t>> pair =
        cases.size() < std::numeric_limits<std::uint32_t>::max() / 2
            ? first_repeat<std::uint32_t>(cases)
            : first_repeat<std::size_t>(cases);
    if (!pair)
        return std::nullopt;
    const TestDescriptor& first = cases[pair->first].desc;
    const TestDescriptor& second = cases[pair->second].desc;
    return "error: two tests are named `" + first.name + "`: " + site_text(first) + " and " +
           site_text(second);
}

}  // namespace runner
