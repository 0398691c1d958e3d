// Which cases a run or listing considers, in their relative order.
#pragma once

#include <span>
#include <vector>

#include <runner/core/run_options.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

// The cases that the filters, skip filters and panic exclusion let through, and the
// ignored mode keeps; of those, a shard keeps only its own part. They are the
// table's own entries: a selection copies no case.
std::vector<const TestCase*> select_cases(const RunOptions& options,
                                          std::span<const TestCase> table);

// Whether the options select every case of any table, in its order.
inline bool selects_whole_table(const RunOptions& options) {
    return options.filters.empty() && options.skip_filters.empty() &&
           !options.exclude_should_panic && options.ignored_mode != IgnoredMode::only &&
           !options.shard;
}

// Whether a selected case counts as ignored: the ignored mode may clear its flag.
inline bool selected_as_ignored(const RunOptions& options, const TestDescriptor& desc) {
    return desc.ignore && options.ignored_mode == IgnoredMode::skip;
}

}  // namespace runner
