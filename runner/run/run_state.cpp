#include "run/run_state.hpp"

namespace runner {

void RunState::count(CompletedTest&& result) {
    switch (result.outcome.kind()) {
        case TestOutcome::Kind::ok:
            ++passed;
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
