#include <runner/execution/run_events.hpp>

#include <utility>

namespace runner {

IoStatus RunEvents::deliver(CompletedTest&& result) {
    const TestDescriptor& desc = cases_[result.id].desc;
    if (result.outcome.kind() != TestOutcome::Kind::ignored || result.outcome.message().empty())
        return deliver_as(desc, std::move(result));
    // A case that skipped itself shows its reason as its ignore message.
    TestDescriptor skipped = desc;
    skipped.ignore_message = result.outcome.message();
    result.outcome = TestOutcome::ignored();
    return deliver_as(skipped, std::move(result));
}

IoStatus RunEvents::deliver_as(const TestDescriptor& desc, CompletedTest&& result) {
    RUNNER_TRY(formatter_.on_result(desc, result.outcome, result.exec_time, result.output, state_));
    state_.count(desc, std::move(result));
    return {};
}

}  // namespace runner
