#include <runner/execution/fault_ending.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <runner/execution/ending_message.hpp>
#include <runner/execution/failure_report.hpp>

namespace runner {
namespace {

// The run that holds events back, for an event that rises on the main thread.
FaultEnding* armed_ending = nullptr;

// Ends the process as the event asks; an error of the reports is lost with it.
[[noreturn]] void end_by_event(const IoStatus& /*reports*/, const FatalEvent& event) {
    end_by_fatal_event(event);
}

// What a running case is listed as failing by: the crash or the exit that ended the
// run; an interrupt is no failure of a case.
std::optional<FailureRecord::Kind> record_kind(const FatalEvent& event) {
    switch (event.kind) {
        case FatalEvent::Kind::fault:
            return FailureRecord::Kind::crash;
        case FatalEvent::Kind::exit_call:
        case FatalEvent::Kind::quick_exit_call:
            return FailureRecord::Kind::exit;
        case FatalEvent::Kind::interrupt:
            break;
    }
    return std::nullopt;
}

}  // namespace

FaultEnding::FaultEnding(RunEvents& events, RunningCases& running, CaseStarter& starter,
                         RunEnding ending, RunClock::time_point run_start)
    : events_(events),
      running_(running),
      starter_(starter),
      ending_(ending != nullptr ? ending : &end_by_event),
      run_start_(run_start) {}

IoStatus FaultEnding::arm(std::chrono::seconds grace) {
    RUNNER_TRY(arm_fatal_events(&end_early_on_main_thread, grace));
    armed_ending = this;
    return {};
}

void FaultEnding::end_early_on_main_thread(const FatalEvent& event) {
    if (armed_ending != nullptr)
        armed_ending->end_early(event);
}

void FaultEnding::settle() {
    armed_ending = nullptr;
    if (disarm_fatal_events())
        return;
    while (true) {
        end_if_held();
        std::this_thread::yield();
    }
}

void FaultEnding::end_early(const FatalEvent& event) {
    ending_(complete(event), event);
    end_by_fatal_event(event);  // `ending` never returns; this holds should it do so
}

IoStatus FaultEnding::complete(const FatalEvent& event) {
    // Results already sent are real ones. Their cases are not joined: one may wait
    // for a lock that the crashed thread holds.
    CompletedTest result;
    while (starter_.try_receive(result)) {
        RunningCase* running = running_.claim(result);
        if (running == nullptr)
            continue;
        starter_.let_go(running_.take(*running).started);
        RUNNER_TRY(events_.deliver(std::move(result)));
    }
    // The id the raiser's attempt was started under; wraps for none.
    const std::uint64_t raiser = event.case_tag - 1;
    std::vector<const RunningCase*> order;
    for (const RunningCase& running : running_)
        order.push_back(&running);
    std::sort(order.begin(), order.end(), [&](const RunningCase* a, const RunningCase* b) {
        return std::pair(a->sent_id != raiser, a->order) <
               std::pair(b->sent_id != raiser, b->order);
    });
    const RunClock::time_point now = RunClock::now();
    for (const RunningCase* running : order) {
        std::string output = running->capture->try_take().value_or(std::string());
        std::string message = ending_message(event, running->sent_id == raiser);
        FailureRecords failures;
        if (const std::optional<FailureRecord::Kind> kind = record_kind(event))
            failures.add(failure_of(*kind, message));
        RUNNER_TRY(
            events_.deliver(CompletedTest{running->id,
                                          TestOutcome::failed_with_message(std::move(message)),
                                          running_.time_so_far(*running, now),
                                          std::move(output),
                                          {},
                                          std::move(failures)}));
    }
    // A case's own process must not outlive the run.
    starter_.end_all();
    running_.clear();
    const std::vector<std::uint64_t> not_started = pending_.take_all();
    if (!not_started.empty()) {
        const std::string reason = not_run_message(event);
        for (const std::uint64_t id : not_started)
            RUNNER_TRY(events_.deliver_not_run(id, reason));
    }
    const IoResult<bool> finished = events_.finish(now - run_start_);
    if (!finished)
        return finished.error();
    return {};
}

}  // namespace runner
