#include <runner/execution/select_cases.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace runner {
namespace {

bool matches(std::string_view name, std::string_view filter, bool exact) {
    return exact ? name == filter : name.find(filter) != std::string_view::npos;
}

bool matches_any(std::string_view name, const std::vector<std::string>& filters, bool exact) {
    return std::any_of(filters.begin(), filters.end(),
                       [&](const std::string& filter) { return matches(name, filter, exact); });
}

using Selection = std::vector<const TestCase*>;

template <typename Pred>
void keep_if(Selection& cases, Pred keep) {
    std::erase_if(cases, [&](const TestCase* test) { return !keep(*test); });
}

// Counted over what the filters left, so that the parts are disjoint, together make up
// the filtered selection, and come out the same in every process whatever it shuffles.
void keep_shard(Selection& cases, const Shard& shard) {
    std::size_t kept = 0;
    // Steps by what is left, not past the end: a total near 2^64 must not wrap.
    for (std::uint64_t place = shard.index; place < cases.size();) {
        cases[kept] = cases[place];
        ++kept;
        if (cases.size() - place <= shard.total)
            break;
        place += shard.total;
    }
    cases.erase(cases.begin() + static_cast<std::ptrdiff_t>(kept), cases.end());
}

}  // namespace

std::vector<const TestCase*> select_cases(const RunOptions& options,
                                          std::span<const TestCase> table) {
    Selection cases;
    cases.reserve(table.size());
    for (const TestCase& test : table)
        cases.push_back(&test);
    const bool exact = options.exact_match;
    if (!options.filters.empty())
        keep_if(cases, [&](const TestCase& t) {
            return matches_any(t.desc.name, options.filters, exact);
        });
    if (!options.skip_filters.empty())
        keep_if(cases, [&](const TestCase& t) {
            return !matches_any(t.desc.name, options.skip_filters, exact);
        });
    if (options.exclude_should_panic)
        keep_if(cases, [](const TestCase& t) {
            return t.desc.panic_expectation.kind == PanicExpectation::Kind::not_expected;
        });
    if (options.ignored_mode == IgnoredMode::only)
        keep_if(cases, [](const TestCase& t) { return t.desc.ignore; });
    if (options.shard)
        keep_shard(cases, *options.shard);
    return cases;
}

}  // namespace runner
