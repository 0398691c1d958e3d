// How often a run goes through its selection.
#pragma once

#include <cstdint>
#include <optional>

#include <runner/base/environment.hpp>

namespace runner {

struct Repeat {
    std::uint64_t times = 0;  // 0: until an iteration fails
    bool until_fail() const { return times == 0; }
};

// The repeat setting: a number of iterations, at least 1, or `until-fail`; nothing
// when it is absent. A present but invalid setting aborts the calling thread.
std::optional<Repeat> repeat_setting(const EnvironmentLookup& env);

}  // namespace runner
