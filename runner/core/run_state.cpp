#include <runner/core/run_state.hpp>

namespace runner {

void RunState::count(CompletedTest&& result) {
    Entries* entries = nullptr;
    std::optional<std::string> failure_message;
    switch (result.outcome.kind()) {
        case TestOutcome::Kind::ok:
            ++passed;
            entries = &successes;
            // Only the successes section shows a passing case's output: unshown, it
            // would hold the memory of every passing case's output until the run ends.
            if (!show_output)
                std::string().swap(result.output);  // assigning an empty one keeps the memory
            break;
        case TestOutcome::Kind::failed:
            ++failed;
            entries = &failures;
            break;
        case TestOutcome::Kind::failed_with_message:
            ++failed;
            entries = &failures;
            failure_message = result.outcome.message();
            break;
        case TestOutcome::Kind::time_limit_exceeded:
            ++failed;
            entries = &time_failures;
            break;
        case TestOutcome::Kind::ignored:
            ++ignored;
            entries = &ignores;
            break;
        case TestOutcome::Kind::bench:
            ++measured;
            break;
    }
    if (entries != nullptr)
        entries->push_back(
            {std::move(result.desc), std::move(result.output), std::move(failure_message)});
}

}  // namespace runner
