#include <runner/execution/run_events.hpp>

#include <utility>

namespace runner {

// A case skipped or not run is shown as an ignored one is, its reason as the ignore
// message of the descriptor the reports see.
IoStatus RunEvents::deliver_with_reason(const TestDescriptor& desc, CompletedTest&& result) {
    TestDescriptor shown = desc;
    shown.ignore_message = result.outcome.message();
    return deliver_as(shown, std::move(result));
}

// Start event included, as for a case that ran.
IoStatus RunEvents::deliver_not_run(std::uint64_t id, const std::string& reason) {
    RUNNER_TRY(case_started(id));
    return deliver_with_reason(cases_[id].desc,
                               CompletedTest{id, TestOutcome::not_run(reason), std::nullopt, {}});
}

}  // namespace runner
