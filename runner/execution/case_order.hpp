// The cases of a run by id, and the order in which its tests start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <runner/core/test_types.hpp>

namespace runner {

// The selected cases by id: the table itself when the run takes every case as it
// stands (no list of its own, whatever the table's size), otherwise a list of the
// table's entries and of the run's own copies.
class Selection {
  public:
    void take_table(std::span<const TestCase> table) { table_ = table; }
    void take_list(std::vector<const TestCase*> list) {
        list_ = std::move(list);
        listed_ = true;
    }
    // Puts the run's own copy in a listed case's place.
    void replace(std::uint64_t id, const TestCase& own) { list_[id] = &own; }

    std::size_t size() const { return listed_ ? list_.size() : table_.size(); }
    const TestCase& operator[](std::uint64_t id) const { return listed_ ? *list_[id] : table_[id]; }

  private:
    std::span<const TestCase> table_;
    std::vector<const TestCase*> list_;
    bool listed_ = false;
};

// The ids of the tests in the order they run: the selection's own order, skipping
// the benchmarks that run after them, kept as a place in the selection (no list of
// its own, whatever the run's size), or a shuffled list.
class TestOrder {
  public:
    explicit TestOrder(const Selection& cases) : cases_(cases) { skip_benchmarks(); }

    void shuffle(std::uint64_t seed);

    bool empty() const { return next_ == cases_.size() && taken_ == shuffled_.size(); }

    std::uint64_t take() {
        if (taken_ < shuffled_.size())
            return shuffled_[taken_++];
        const std::uint64_t id = next_++;
        skip_benchmarks();
        return id;
    }

  private:
    void skip_benchmarks() {
        while (next_ < cases_.size() && cases_[next_].body.is_bench())
            ++next_;
    }

    const Selection& cases_;
    std::uint64_t next_ = 0;
    std::vector<std::uint64_t> shuffled_;
    std::size_t taken_ = 0;
};

}  // namespace runner
