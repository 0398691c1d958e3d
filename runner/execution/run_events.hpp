// The events of a run, handed to its formatter and counted in its state in the order
// they happen.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <runner/base/io_error.hpp>
#include <runner/core/completed_test.hpp>
#include <runner/core/report_formatter.hpp>
#include <runner/execution/case_order.hpp>

namespace runner {

class RunEvents {
  public:
    // Cases are known by their id in `cases`.
    RunEvents(ReportFormatter& formatter, RunState& state, const Selection& cases)
        : formatter_(formatter), state_(state), cases_(cases) {}

    IoStatus case_started(std::uint64_t id) { return formatter_.on_test_start(cases_[id].desc); }
    IoStatus long_running(std::uint64_t id) { return formatter_.on_timeout(cases_[id].desc); }
    // Reports the result and counts it.
    IoStatus deliver(CompletedTest&& result) {
        const TestDescriptor& desc = cases_[result.id].desc;
        if (result.outcome.kind() != TestOutcome::Kind::skipped)
            return deliver_as(desc, std::move(result));
        return deliver_with_reason(desc, std::move(result));
    }
    // Reports a case that never started, not run for `reason`, and counts it.
    IoStatus deliver_not_run(std::uint64_t id, const std::string& reason);
    // Finishes the reports of a run that took `exec_time`; whether the run passed.
    IoResult<bool> finish(std::chrono::nanoseconds exec_time) {
        state_.exec_time = exec_time;
        RUNNER_TRY(formatter_.on_run_finish(state_));
        return state_.run_passed();
    }

  private:
    IoStatus deliver_as(const TestDescriptor& desc, CompletedTest&& result) {
        state_.attempts = result.earlier_attempts;
        state_.records = &result.failures;
        const IoStatus reported =
            formatter_.on_result(desc, result.outcome, result.exec_time, result.output, state_);
        state_.attempts = {};
        state_.records = &no_records;
        RUNNER_TRY(reported);
        state_.count(desc, std::move(result));
        return {};
    }
    IoStatus deliver_with_reason(const TestDescriptor& desc, CompletedTest&& result);

    ReportFormatter& formatter_;
    RunState& state_;
    const Selection& cases_;
};

}  // namespace runner
