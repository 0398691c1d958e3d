// The process as a whole: its arguments, its identifier, the signal a closed reader
// would raise, and ending it.
//
// Per platform (linux/process.cpp, windows/process.cpp): all of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace runner {

// The arguments the process was started with, the program name first, as the
// system handed them over.
std::vector<std::string> process_arguments();

// Makes a write to a reader that has gone fail with an error instead of ending the
// process by a signal.
void ignore_broken_pipe_signal();

// The system's identifier of the calling process. Safe in signal handlers once it
// has been called outside one.
std::uint64_t current_process_id();

// Flushes the C streams and ends the process with the status at once, without
// running static destructors: abandoned workers may still run.
[[noreturn]] void end_process(int status);

}  // namespace runner
