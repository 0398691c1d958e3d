#include <runner/entry/duplicate_names.hpp>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace runner {
namespace {

std::string site_text(const TestDescriptor& desc) {
    return desc.source_file + ":" + std::to_string(desc.start_line) + ":" +
           std::to_string(desc.start_col);
}

}  // namespace

std::optional<std::string> duplicate_name_error(std::span<const TestCase> cases) {
    // Sorted by name, then table position: the cases of one name are adjacent, in
    // table order. One vector of views, whatever the table's size.
    std::vector<std::pair<std::string_view, std::size_t>> names;
    names.reserve(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        names.emplace_back(cases[i].desc.name, i);
    std::sort(names.begin(), names.end());

    std::optional<std::pair<std::size_t, std::size_t>> first_pair;
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i].first != names[i - 1].first)
            continue;
        const std::pair<std::size_t, std::size_t> pair{names[i - 1].second, names[i].second};
        if (!first_pair || pair.second < first_pair->second)
            first_pair = pair;
        // The rest of this name's cases come later in the table than its second.
        while (i + 1 < names.size() && names[i + 1].first == names[i].first)
            ++i;
    }
    if (!first_pair)
        return std::nullopt;
    const TestDescriptor& first = cases[first_pair->first].desc;
    const TestDescriptor& second = cases[first_pair->second].desc;
    return "error: two tests are named `" + first.name + "`: " + site_text(first) + " and " +
           site_text(second);
}

}  // namespace runner
