// Descriptors 0, 1 and 2 that the process was started without.
#pragma once

namespace runner {

// Fills each closed standard descriptor with a placeholder, so that no file the run
// opens (the log file, the layout file) takes its number and receives the report.
// The placeholder is /dev/null opened for the other direction: using the stream
// still fails with EBADF, as a closed one does, so the failure is still reported.
// Without /dev/null the descriptor stays closed, as it was given.
void reserve_standard_fds();

}  // namespace runner
