#include <runner/entry/child_mode.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <runner/base/child_process.hpp>
#include <runner/base/debug_text.hpp>
#include <runner/base/environment.hpp>
#include <runner/base/fd_write.hpp>
#include <runner/base/forked_child.hpp>
#include <runner/base/memory_advice.hpp>
#include <runner/base/process.hpp>
#include <runner/base/settings.hpp>
#include <runner/execution/bench.hpp>
#include <runner/execution/child_protocol.hpp>
#include <runner/execution/failure_report.hpp>
#include <runner/execution/start_case.hpp>

namespace runner {
namespace {

// Without a result on the channel, the run reports the case by this process's ending
// and shows this line among its output.
[[noreturn]] void give_up(const std::string& line) {
    (void)write_all(2, "error: " + line + "\n");  // the ending says the rest
    end_process(101);
}

// The case as the run runs it: the run chose to run it, so it is not ignored here,
// and a benchmark runs once, as a test.
std::optional<TestCase> named_case(std::span<const TestCase> cases, const std::string& name) {
    const auto found = std::find_if(cases.begin(), cases.end(),
                                    [&](const TestCase& test) { return test.desc.name == name; });
    if (found == cases.end())
        return std::nullopt;
    TestCase own = *found;
    own.desc.ignore = false;
    if (own.body.is_bench())
        own.body = bench_as_test(own.body.bench());
    return own;
}

}  // namespace

void run_case_if_child(std::span<const TestCase> cases) {
    // The channel's variable goes as the channel is opened: a program the case starts
    // that is this one again runs as usual, though it inherits the case's name.
    const std::optional<std::string> encoded =
        raw_environment(setting_name(child_setting::request));
    if (!encoded || !raw_environment(setting_name(child_setting::channel)))
        return;
    const std::optional<ChildRequest> request = decode_child_request(*encoded);
    if (!request)
        give_up("the run's request is malformed: " + debug_text(*encoded));
    const std::optional<TestCase> test = named_case(cases, request->name);
    if (!test)
        give_up("no test is named " + debug_text(request->name));
    // One heap, as in the run: a worker's own arena costs a fresh mapping and its faults.
    share_one_heap();
    // A process the case forks is not this one, and must not send this one's result.
    record_run_process();
    prepare_child_process();
    const IoResult<int> channel = open_parent_channel(setting_name(child_setting::channel));
    if (!channel)
        give_up("the test's channel cannot be opened: " + channel.error().display());
    if (request->note_shown)
        mark_backtrace_note_written();

    // Not captured: what the case prints goes straight to the run's pipe, raw writes
    // and the threads it starts included.
    RunOptions options;
    options.no_capture = true;
    options.measure_times = request->measure_time;
    const auto results = std::make_shared<ResultQueue>();
    std::optional<WorkerHandle> worker = start_case(*test, 0, false, options, results);
    CompletedTest result = results->receive();
    join_case(std::move(worker), result);

    std::cout.flush();
    std::cerr.flush();
    (void)std::fflush(nullptr);  // unbuffered once routed; a failure would show as lost output
    // Threads the case left behind can no longer hold the run's pipe open.
    if (const IoStatus released = release_standard_output(); !released)
        give_up("the test's output cannot be released: " + released.error().display());
    const std::optional<std::string> frame =
        encode_child_result({std::move(result.outcome), result.exec_time, backtrace_note_written(),
                             std::move(result.failures)});
    if (!frame)
        give_up("the test's result has no form to send");
    end_process(write_all(channel.value(), *frame) ? 0 : 101);
}

}  // namespace runner
