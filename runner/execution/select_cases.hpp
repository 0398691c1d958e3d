// Which cases a run or listing considers, in their relative order.
#pragma once

#include <vector>

#include <runner/core/run_options.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

// Keeps the cases that the filters, skip filters, panic exclusion and ignored
// mode let through; clears the ignore flags that the ignored mode says to. Of those,
// a shard keeps only its own part.
std::vector<TestCase> select_cases(const RunOptions& options, std::vector<TestCase> cases);

}  // namespace runner
