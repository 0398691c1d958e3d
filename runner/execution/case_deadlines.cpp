/*
 * Tracks two deadlines for running cases: queued long-running notices in start order, and an
 * optional time limit counted from each case's start. next gives the earliest of both for a caller
 * to wait on. send_due emits the due notices. take_timed_out removes at most one expired case per
 * call, lets it go from the starter and completes it as failed.
 */
#include <runner/execution/case_deadlines.hpp>

#include <string>
#include <utility>

#include <runner/execution/failure_report.hpp>

namespace runner {

std::optional<RunClock::time_point> CaseDeadlines::next(const RunningCases& running) const {
    std::optional<RunClock::time_point> deadline;
    // The queue is in time order, so its front is the earliest notice.
    if (!notices_.empty())
        deadline = notices_.front().at;
    if (limit_)
        for (const RunningCase& candidate : running) {
            const RunClock::time_point limit = limit_of(candidate);
            if (!deadline || limit < *deadline)
                deadline = limit;
        }
    return deadline;
}

IoStatus CaseDeadlines::send_due(const RunningCases& running, RunClock::time_point now,
                                 RunEvents& events) {
    // Notices for cases no longer running are dropped without an event.
    while (!notices_.empty() && notices_.front().at <= now) {
        const std::uint64_t id = notices_.front().id;
        notices_.pop_front();
        if (running.contains(id))
            RUNNER_TRY(events.long_running(id));
    }
    return {};
}

std::optional<CompletedTest> CaseDeadlines::take_timed_out(RunningCases& running,
                                                           CaseStarter& starter,
                                                           RunClock::time_point now) const {
    if (!limit_)
        return std::nullopt;
    for (RunningCase& candidate : running) {
        if (limit_of(candidate) > now)
            continue;
        // The function returns right after this take, so at most one case leaves per call.
        RunningCase late = running.take(candidate);
        starter.let_go(std::move(late.started));
        // For example, a 30 s limit gives "timed out after 30 s".
        std::string message = "timed out after " + std::to_string(limit_->count()) + " s";
        FailureRecords failures;
        failures.add(failure_of(FailureRecord::Kind::time_limit, message));
        return CompletedTest{late.id,
                             TestOutcome::failed_with_message(std::move(message)),
                             running.time_so_far(late, now),
                             late.capture->close(),
                             {},
                             std::move(failures)};
    }
    return std::nullopt;
}

RunClock::time_point CaseDeadlines::limit_of(const RunningCase& running) const {
    // Comparing against the room left before the clock's maximum keeps started_at + limit from
    // overflowing.
    if (*limit_ >= std::chrono::duration_cast<std::chrono::seconds>(RunClock::time_point::max() -
                                                                    running.started_at))
        return RunClock::time_point::max();
    return running.started_at + *limit_;
}

}  // namespace runner
