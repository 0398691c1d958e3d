#include "run/run_state.hpp"

namespace runner {

void RunState::count(CompletedTest&& result) {
    switch (result.outcome.kind()) {
        case TestOutcome::Kind::ok:
            ++passed;
            // Only the successes section shows a passing case's output: unshown, it
            // would hold the memory of every passing case's output until the run ends.
            if (!show_output)
                std::string().swap(result.output);  // assigning an empty one keeps the memory
            break;
        case TestOutcome::Kind::failed:
        case TestOutcome::Kind::time_limit_exceeded:
            ++failed;
            break;
        case TestOutcome::Kind::failed_with_message:
            ++failed;
            result.output.append("note: ").append(result.outcome.message());
            break;
        case TestOutcome::Kind::ignored:
            ++ignored;
            break;
        case TestOutcome::Kind::bench:
            ++measured;
            break;
    }
    if (Entries* entries = entries_in(*this, result.outcome.kind()))
        entries->emplace_back(std::move(result.desc), std::move(result.output));
}

}  // namespace runner
