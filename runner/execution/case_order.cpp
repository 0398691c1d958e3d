/*
 * Moves the ids of the non-benchmark cases the cursor has not yet reached into the shuffled list,
 * then reorders that list by seed.
 */
#include <runner/execution/case_order.hpp>

#include <runner/execution/shuffle.hpp>

namespace runner {

void TestOrder::shuffle(std::uint64_t seed) {
    for (; next_ < cases_.size(); ++next_)
        if (!cases_[next_].body.is_bench())
            shuffled_.push_back(next_);
    shuffle_by(seed, shuffled_,
               [&](std::uint64_t id) -> const TestDescriptor& { return cases_[id].desc; });
}

}  // namespace runner
