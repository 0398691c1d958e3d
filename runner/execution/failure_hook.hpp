// The process-ending hook: for a failure that will end the process (std::terminate),
// the failing thread's captured output reaches standard output before the failure
// report, and no other thread writes to the standard streams any more. A case's
// thread whose abort the run reports itself (see fatal_events.hpp) is left alone.
#pragma once

namespace runner {

// Puts the hook in front of the current terminate handler, which still writes the
// report and ends the process. Installing it twice changes nothing.
void install_process_ending_hook();

// Puts back the handler that the hook stood in front of.
void restore_default_failure_reporting();

}  // namespace runner
