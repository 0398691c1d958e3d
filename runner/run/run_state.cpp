#include "run/run_state.hpp"

namespace runner {

void RunState::count(CompletedTest&& result) {
    auto entry = [&result] { return std::pair{std::move(result.desc), std::move(result.output)}; };
    switch (result.outcome.kind()) {
        case TestOutcome::Kind::ok:
            ++passed;
            successes.push_back(entry());
            break;
        case TestOutcome::Kind::failed:
            ++failed;
            failures.push_back(entry());
            break;
        case TestOutcome::Kind::failed_with_message:
            ++failed;
            result.output.append("note: ").append(result.outcome.message());
            failures.push_back(entry());
            break;
        case TestOutcome::Kind::ignored:
            ++ignored;
            ignores.push_back(entry());
            break;
        case TestOutcome::Kind::bench:
            ++measured;
            break;
        case TestOutcome::Kind::time_limit_exceeded:
            ++failed;
            time_failures.push_back(entry());
            break;
    }
}

}  // namespace runner
