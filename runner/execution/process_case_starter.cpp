#include <runner/execution/process_case_starter.hpp>

#include <string>
#include <utility>
#include <vector>

#include <runner/base/child_process.hpp>
#include <runner/base/settings.hpp>
#include <runner/base/threads.hpp>
#include <runner/execution/child_protocol.hpp>
#include <runner/execution/classify_outcome.hpp>
#include <runner/execution/failure_report.hpp>
#include <runner/execution/running_cases.hpp>

namespace runner {

// What a supervisor shares with the run: the child, which the run may kill at any
// time, and what the supervisor needs to send its result.
struct SupervisedChild {
    ChildProcess process;
    CaseRef test;
    std::uint64_t id;
    std::shared_ptr<CaptureBuffer> capture;
    std::shared_ptr<ResultQueue> results;
    std::optional<TimeOptions> time_options;
    bool timed;
    RunClock::time_point started_at;
};

namespace {

constexpr std::size_t supervisor_stack = std::size_t{256} << 10;
constexpr std::size_t read_size = std::size_t{64} << 10;

// "the test's process crashed with ...": a crash says itself when it came; an exit
// is told apart from the end of a case that finished. Listed as the case's failure.
std::string ended_early(const ChildEnding& ending, std::string_view when,
                        FailureRecords& failures) {
    std::string text = "the test's process " + describe_child_ending(ending);
    FailureRecord::Kind kind = FailureRecord::Kind::crash;
    switch (ending.kind) {
        case ChildEnding::Kind::exited:
            text.append(" ").append(when);
            kind = FailureRecord::Kind::exit;
            break;
        case ChildEnding::Kind::signaled:
        case ChildEnding::Kind::exception:
            break;
    }
    failures.add(failure_of(kind, text));
    return text;
}

// A result the run made for a child that sent none it could read: listed as a crash.
CompletedTest lost_child(std::uint64_t id, std::string message,
                         std::optional<std::chrono::nanoseconds> exec_time) {
    CompletedTest result{id, TestOutcome::failed_with_message(message), exec_time, {}};
    result.failures.add(failure_of(FailureRecord::Kind::crash, std::move(message)));
    return result;
}

bool ended_cleanly(const ChildEnding& ending) {
    return ending == ChildEnding{ChildEnding::Kind::exited, 0};
}

// Reads one of the child's pipes to its end, handing each piece to `take`.
template <typename Read, typename Take>
IoStatus drain(Read read, Take take) {
    std::vector<char> chunk(read_size);
    while (true) {
        const IoResult<std::size_t> got = read(std::span<char>(chunk));
        if (!got)
            return got.error();
        if (got.value() == 0)
            return {};
        take(std::string_view(chunk.data(), got.value()));
    }
}

// Reads the output into the case's capture as it comes, so that a case that never
// ends still shows what it printed; a capture the run has closed takes no more.
IoStatus follow_output(SupervisedChild& child) {
    return drain([&](std::span<char> into) { return child.process.read_output(into); },
                 [&](std::string_view bytes) { (void)child.capture->append(bytes); });
}

IoResult<std::string> read_channel(SupervisedChild& child) {
    std::string bytes;
    RUNNER_TRY(drain([&](std::span<char> into) { return child.process.read_channel(into); },
                     [&](std::string_view piece) { bytes.append(piece); }));
    return bytes;
}

// The case's outcome and time from what the child sent and how it ended.
CompletedTest judge(SupervisedChild& child, const std::string& sent, const ChildEnding& ending) {
    const auto time_so_far = [&]() -> std::optional<std::chrono::nanoseconds> {
        if (!child.timed)
            return std::nullopt;
        return RunClock::now() - child.started_at;
    };
    if (sent.empty()) {
        CompletedTest result{child.id, TestOutcome::ok(), time_so_far(), {}};
        result.outcome = TestOutcome::failed_with_message(
            ended_early(ending, "before the test finished", result.failures));
        return result;
    }
    std::optional<ChildResult> result = decode_child_result(sent);
    if (!result)
        return lost_child(child.id, "the test's process sent a malformed result", time_so_far());
    if (result->note_written)
        mark_backtrace_note_written();
    TestOutcome outcome = std::move(result->outcome);
    FailureRecords failures = std::move(result->failures);
    if (outcome.kind() == TestOutcome::Kind::ok &&
        exceeds_time_limit(child.test.desc, child.time_options, result->exec_time)) {
        outcome = TestOutcome::time_limit_exceeded();
        failures.add(time_limit_record());
    }
    // What ran on after the result (a thread the case left) may still fail it.
    if (!outcome.is_failure() && !ended_cleanly(ending))
        outcome = TestOutcome::failed_with_message(
            ended_early(ending, "after the test finished", failures));
    return {child.id, std::move(outcome), result->exec_time, {}, {}, std::move(failures)};
}

void supervise(SupervisedChild& child) {
    CompletedTest result;
    const IoStatus followed = follow_output(child);
    IoResult<std::string> sent =
        followed ? read_channel(child) : IoResult<std::string>(followed.error());
    // Waited for even when reading failed: the child must not be left behind.
    if (!sent)
        child.process.kill();
    const IoResult<ChildEnding> ending = child.process.wait();
    if (!sent || !ending) {
        const IoError& error = !sent ? sent.error() : ending.error();
        result = lost_child(child.id, "the run lost the test's process: " + error.display(),
                            std::nullopt);
    } else {
        result = judge(child, sent.value(), ending.value());
    }
    result.output = child.capture->close();
    child.results->send(std::move(result));
}

void* supervisor_main(void* raw) {
    // The supervisor's own share: the child's state lives until it is done.
    const std::unique_ptr<std::shared_ptr<SupervisedChild>> child(
        static_cast<std::shared_ptr<SupervisedChild>*>(raw));
    supervise(**child);
    return nullptr;
}

}  // namespace

ProcessCaseStarter::~ProcessCaseStarter() {
    for (auto& [key, supervision] : supervised_) {
        supervision.child->process.kill();
        join_thread(supervision.thread);
    }
}

StartedCase ProcessCaseStarter::start(const CaseRef& test, std::uint64_t id, std::uint64_t attempt,
                                      bool force_ignore, std::shared_ptr<CaptureBuffer> capture) {
    if (force_ignore || test.desc.ignore || test.body.is_bench())
        return StartedCase{
            start_case(test, id, force_ignore, options_, results_, seams_, std::move(capture))};
    if (!capture)
        capture = std::make_shared<CaptureBuffer>();

    ChildStart how;
    how.environment = child_request_environment(
        {test.desc.name, attempt, options_.time_options.has_value() || options_.measure_times,
         backtrace_note_written()});
    how.capture_output = !options_.no_capture;
    how.channel_variable = setting_name(child_setting::channel);
    const RunClock::time_point started_at = RunClock::now();
    IoResult<ChildProcess> process = ChildProcess::start(how);
    if (!process) {
        results_->send({id,
                        TestOutcome::failed_with_message("failed to start the test's process: " +
                                                         process.error().display()),
                        std::nullopt, capture->close()});
        return {};
    }
    auto child = std::make_shared<SupervisedChild>(SupervisedChild{
        std::move(process.value()), test, id, std::move(capture), results_, options_.time_options,
        options_.time_options.has_value() || options_.measure_times, started_at});

    auto* shared = new std::shared_ptr<SupervisedChild>(child);
    ThreadHandle thread;
    if (start_thread(thread, usable_stack_size(supervisor_stack), &supervisor_main, shared) != 0) {
        // No thread to spare: the case is followed here, to its end.
        supervisor_main(shared);
        return {};
    }
    const std::uint64_t key = next_key_++;
    supervised_.emplace(key, Supervision{std::move(child), thread});
    return StartedCase{std::nullopt, key};
}

void ProcessCaseStarter::join(StartedCase&& started, CompletedTest& /*result*/) {
    const auto found = supervised_.find(started.key);
    if (found == supervised_.end())
        return;
    join_thread(found->second.thread);
    supervised_.erase(found);
}

void ProcessCaseStarter::let_go(StartedCase&& started) {
    const auto found = supervised_.find(started.key);
    if (found == supervised_.end())
        return;
    found->second.child->process.kill();
    detach_thread(found->second.thread);
    supervised_.erase(found);
}

void ProcessCaseStarter::end_all() {
    for (auto& [key, supervision] : supervised_)
        supervision.child->process.kill();
}

}  // namespace runner
