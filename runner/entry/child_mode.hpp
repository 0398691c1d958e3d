// A process that a run started for one of its cases: it runs that case alone and
// sends its result back, without reading the command line.
#pragma once

#include <span>

#include <runner/core/test_types.hpp>

namespace runner {

// Returns at once when this process was not started for a case; otherwise runs the
// case the run named and ends the process, by the case's own ending when it crashes
// or exits, with status 0 once the result is sent.
void run_case_if_child(std::span<const TestCase> cases);

}  // namespace runner
