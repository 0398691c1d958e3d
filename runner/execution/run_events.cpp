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

}  // namespace runner
