// What a run does for a running case at a time rather than on its result: the
// long-running notice and the case time limit. Reads no clock: every call is given
// the time, so that a run takes it once for all of them.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include <runner/base/io_error.hpp>
#include <runner/core/completed_test.hpp>
#include <runner/execution/case_starter.hpp>
#include <runner/execution/run_events.hpp>
#include <runner/execution/running_cases.hpp>

namespace runner {

class CaseDeadlines {
  public:
    // A case gets its notice `notice_after` its start, when it is given one; it fails
    // once it has run for `limit`, when there is one.
    CaseDeadlines(std::chrono::nanoseconds notice_after, std::optional<std::chrono::seconds> limit)
        : notice_after_(notice_after), limit_(limit) {}

    // Gives the case that started at `started` its notice.
    void give_notice(std::uint64_t id, RunClock::time_point started) {
        notices_.push_back({id, started + notice_after_});
    }

    // The earliest time at which a running case needs its notice or passes the limit.
    std::optional<RunClock::time_point> next(const RunningCases& running) const;

    // Sends, in start order, the notices due at `now` of the cases still running.
    IoStatus send_due(const RunningCases& running, RunClock::time_point now, RunEvents& events);

    // Forgets the notices at the front whose cases ended: cases end in about the order
    // they started, so the list stays as long as what runs, not as the run.
    void drop_settled(const RunningCases& running) {
        while (!notices_.empty() && !running.contains(notices_.front().id))
            notices_.pop_front();
    }

    // A case past the time limit at `now`, taken out of the running ones and let go,
    // as failed with what it printed so far; nothing when none is.
    std::optional<CompletedTest> take_timed_out(RunningCases& running, CaseStarter& starter,
                                                RunClock::time_point now) const;

  private:
    // When the case's time is up; a limit beyond the clock's range never passes.
    RunClock::time_point limit_of(const RunningCase& running) const;

    struct Notice {
        std::uint64_t id;
        RunClock::time_point at;
    };

    const std::chrono::nanoseconds notice_after_;
    const std::optional<std::chrono::seconds> limit_;
    std::deque<Notice> notices_;  // started in order, so ordered by time
};

}  // namespace runner
