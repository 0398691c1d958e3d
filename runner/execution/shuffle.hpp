// A pseudo-random order of cases that a seed reproduces.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <runner/core/test_types.hpp>

namespace runner {

namespace detail {
// The hash of the count, names and paddings of the cases, in their order.
std::uint64_t names_hash(std::span<const TestDescriptor* const> descs);
// The generator's next state.
std::uint64_t next_draw(std::uint64_t state, std::uint64_t names);
}  // namespace detail

// Permutes items (a random-access sequence) in place; the order depends only on the seed and on the
// names and paddings of the items' descriptors (desc_of(item)) in their order before shuffling.
template <typename Items, typename DescOf>
void shuffle_by(std::uint64_t seed, Items& items, DescOf desc_of) {
    std::vector<const TestDescriptor*> descs;
    descs.reserve(items.size());
    for (const auto& item : items)
        descs.push_back(&desc_of(item));
    const std::uint64_t names = detail::names_hash(descs);
    std::uint64_t state = seed;
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n; ++i) {
        state = detail::next_draw(state, names);
        using std::swap;
        swap(items[i], items[i + static_cast<std::size_t>(state % (n - i))]);
    }
}

// A seed from the system clock, for a shuffled run without a fixed one; aborts the
// calling thread when the clock is set before 1970.
std::uint64_t time_shuffle_seed();

inline void shuffle_cases(std::uint64_t seed, std::vector<TestCase>& cases) {
    shuffle_by(seed, cases,
               [](const TestCase& test) -> const TestDescriptor& { return test.desc; });
}

}  // namespace runner
