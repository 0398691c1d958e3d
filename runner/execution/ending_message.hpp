// What a case that an early end of the run cut short failed with.
#pragma once

#include <string>

#include <runner/base/fatal_events.hpp>

namespace runner {

// The message of a case the event ended: the one whose thread raised it, or one
// that was running beside it.
std::string ending_message(const FatalEvent& event, bool raised_by_this_case);

// Why a case that never started is reported as not run.
std::string not_run_message(const FatalEvent& event);

}  // namespace runner
