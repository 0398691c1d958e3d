// The cases a run has yet to start: what an early end of the run reports as not run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <runner/execution/case_order.hpp>

namespace runner {

class PendingCases {
  public:
    // The tests not taken from `tests` yet, then the benchmarks from the first not
    // started; both must live until the run ends or stop() is called.
    void track(TestOrder& tests, std::span<const std::uint64_t> benches) {
        tests_ = &tests;
        benches_ = benches;
        benches_started_ = 0;
    }
    void bench_started() { ++benches_started_; }
    // Nothing more will start (fail-fast): what is left is not the ending's to report.
    void stop() {
        tests_ = nullptr;
        benches_ = {};
    }

    // Every case still to start, in the order it would have started; empties the list.
    std::vector<std::uint64_t> take_all() {
        std::vector<std::uint64_t> ids;
        while (tests_ != nullptr && !tests_->empty())
            ids.push_back(tests_->take());
        for (std::size_t i = benches_started_; i < benches_.size(); ++i)
            ids.push_back(benches_[i]);
        stop();
        return ids;
    }

  private:
    TestOrder* tests_ = nullptr;
    std::span<const std::uint64_t> benches_;
    std::size_t benches_started_ = 0;
};

}  // namespace runner
