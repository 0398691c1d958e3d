// A process that a case forks holds a copy of the run's memory, its reports half
// written included. Only the run's own process may finish them: a forked child that
// leaves the case's code, calls exit() or crashes ends without a word of them.
#pragma once

#include <runner/base/process.hpp>

namespace runner {

// Notes the calling process as the one that runs the cases and writes the reports.
void record_run_process();

// Whether the calling process was forked from the run's own one. Safe in signal
// handlers: before any record it asks nothing of the system.
bool in_forked_child();

// Ends a forked child at once with the status, running no handler and flushing
// nothing: its buffers are copies of the run's.
[[noreturn]] void end_forked_child(int status);

}  // namespace runner
