// The standard descriptors: those the process was started without, and standard
// output kept for a report that must own it.
//
// Per platform (linux/standard_fds.cpp, windows/standard_fds.cpp): all of it.
#pragma once

#include <optional>

namespace runner {

// Fills each closed standard descriptor with a placeholder, so that no file the run
// opens (the log file, the layout file) takes its number and receives the report.
// The placeholder is /dev/null opened for the other direction: using the stream
// still fails with EBADF, as a closed one does, so the failure is still reported.
// Without /dev/null the descriptor stays closed, as it was given.
void reserve_standard_fds();

// Keeps standard output for the caller alone: returns a new descriptor for it and
// points descriptor 1 at standard error, so that every byte written to descriptor 1
// by anyone else lands there. Nothing when it cannot be done (descriptor 1 stays).
std::optional<int> divert_standard_output();

}  // namespace runner
