// The process-ending hook: for a failure that will end the process, the failing
// thread's captured output reaches standard output before the failure report.
#pragma once

namespace runner {

void install_process_ending_hook();
void restore_default_failure_reporting();

}  // namespace runner
