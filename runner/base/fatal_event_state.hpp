// The state behind fatal_events.hpp that every platform shares: the phase of the run,
// the held event and the threads' case tags. Read and written from signal handlers
// and exception filters, so it is lock-free and never allocates.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <runner/base/fatal_events.hpp>

namespace runner::fatal_state {

// Starts holding events back with this inline ending and grace.
void arm(InlineEnding inline_ending, std::chrono::seconds grace);

// Stops holding events back: false when one was held first.
bool disarm();

bool armed();

// Whether a held event is being reported: the run is ending by it.
bool ending();

// Records the event for the run when it is armed and holds none yet.
bool hold(FatalEvent::Kind kind, int sig, std::optional<int> status, std::uint64_t tag);

// The event held, once it is fully recorded.
std::optional<FatalEvent> held();

// The event held; only for the thread that held it, or after held() saw it.
FatalEvent held_now();

InlineEnding inline_ending();

// The grace in whole seconds, from 1 to an hour.
unsigned grace_seconds();

}  // namespace runner::fatal_state
