#include <runner/execution/run_events.hpp>

#include <utility>

namespace runner {

// A case that skipped itself shows its reason as its ignore message.
IoStatus RunEvents::deliver_skipped(const TestDescriptor& desc, CompletedTest&& result) {
    TestDescriptor skipped = desc;
    skipped.ignore_message = result.outcome.message();
    result.outcome = TestOutcome::ignored();
    return deliver_as(skipped, std::move(result));
}

// Shown as an ignored case is, start event included. The outcome keeps the reason
// too: it tells a report that the case never ran, which one that lists only what ran
// then shows as skipped.
IoStatus RunEvents::deliver_not_run(std::uint64_t id, const std::string& reason) {
    RUNNER_TRY(case_started(id));
    TestDescriptor not_run = cases_[id].desc;
    not_run.ignore_message = reason;
    return deliver_as(not_run, CompletedTest{id, TestOutcome::skipped(reason), std::nullopt, {}});
}

}  // namespace runner
