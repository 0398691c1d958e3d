// Synthetic cases and a one-case run for the execution tests.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

#include <runner/core/completed_test.hpp>
#include <runner/execution/failure_report.hpp>
#include <runner/execution/result_queue.hpp>
#include <runner/execution/start_case.hpp>

namespace runner::testing {

inline TestCase make_case(std::string name, TestFn body) {
    TestCase test{TestDescriptor{}, TestBody::static_test(std::move(body))};
    test.desc.name = std::move(name);
    test.desc.source_file = "tests/execution/cases.cpp";
    test.desc.start_line = 21;
    test.desc.start_col = 4;
    test.desc.kind = TestKind::unit;
    return test;
}

// Starts the case, waits for its result and joins it, as the run loop does.
inline CompletedTest run_case(TestCase test, const RunOptions& options = {},
                              const ExecutionSeams& seams = {}, bool force_ignore = false) {
    auto results = std::make_shared<ResultQueue>();
    auto worker = start_case(test, 7, force_ignore, options, results, seams);
    CompletedTest result = results->receive();
    join_case(std::move(worker), result);
    return result;
}

// The captured output with the one-per-process stack-trace note removed, if present.
inline std::string without_note(std::string output) {
    if (const auto at = output.find(backtrace_note()); at != std::string::npos)
        output.erase(at, backtrace_note().size());
    return output;
}

}  // namespace runner::testing
