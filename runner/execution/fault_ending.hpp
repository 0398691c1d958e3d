// The end of a run that an event cuts short (a crash in a case, exit(), an
// interrupt): what was sent is delivered, what still runs is delivered as failed,
// the case that raised the event first, what never started as not run, and the
// reports are finished before the process ends as the event asks.
#pragma once

#include <chrono>

#include <runner/base/fatal_events.hpp>
#include <runner/base/io_error.hpp>
#include <runner/execution/case_starter.hpp>
#include <runner/execution/pending_cases.hpp>
#include <runner/execution/run_events.hpp>
#include <runner/execution/running_cases.hpp>

namespace runner {

// Reports the status of completing the reports after an event that ended the run
// early, then ends the process as the event asks.
using RunEnding = void (*)(const IoStatus& reports, const FatalEvent& event);

class FaultEnding {
  public:
    // How often a waiting run looks for an event: only atomics change when one rises.
    static constexpr std::chrono::milliseconds look_every{50};

    // `ending` null: the process ends as the event asks, an error of the reports lost.
    FaultEnding(RunEvents& events, RunningCases& running, CaseStarter& starter, RunEnding ending,
                RunClock::time_point run_start);
    FaultEnding(const FaultEnding&) = delete;
    FaultEnding& operator=(const FaultEnding&) = delete;

    // Holds events back for this run until settle(). Once one is held, the process
    // ends by it after `grace` at the latest, even if the reports block.
    IoStatus arm(std::chrono::seconds grace);

    // Ends the run here when an event is held.
    void end_if_held() {
        if (const std::optional<FatalEvent> event = held_fatal_event())
            end_early(*event);
    }

    // Stops holding events back; one held before that still ends the run here.
    void settle();

    // Completes the reports and hands their status to the ending; never returns.
    [[noreturn]] void end_early(const FatalEvent& event);

    // Delivers the results already sent, then every case still running as failed, the
    // raiser first and the others in the order they started, then every case not
    // started yet as not run, and finishes the reports.
    IoStatus complete(const FatalEvent& event);

    // The cases the run has yet to start, kept up to date by whoever starts them.
    PendingCases& pending() { return pending_; }

  private:
    static void end_early_on_main_thread(const FatalEvent& event);

    RunEvents& events_;
    RunningCases& running_;
    CaseStarter& starter_;
    const RunEnding ending_;
    const RunClock::time_point run_start_;
    PendingCases pending_;
};

}  // namespace runner
