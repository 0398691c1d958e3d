#include <runner/execution/run_on_this_thread.hpp>

#include <chrono>
#include <memory>
#include <utility>

#include <runner/base/capture.hpp>
#include <runner/base/case_failures.hpp>
#include <runner/base/fatal_events.hpp>
#include <runner/base/forked_child.hpp>
#include <runner/base/paths.hpp>
#include <runner/base/thread_name.hpp>
#include <runner/execution/bench.hpp>
#include <runner/execution/catch_abort.hpp>
#include <runner/execution/classify_outcome.hpp>
#include <runner/execution/failure_report.hpp>

namespace runner {
namespace {

// One case's run: its capture buffer and the promise of exactly one result. If the
// thread unwinds before the real result was sent, a failed one goes instead: the
// run waits for a result from every case it started.
class CaseRun {
  public:
    CaseRun(const TestDescriptor& desc, std::uint64_t id, bool no_capture,
            std::shared_ptr<CaptureBuffer> buffer, ResultQueue& results)
        : desc_(desc),
          id_(id),
          no_capture_(no_capture),
          results_(results),
          buffer_(buffer ? std::move(buffer) : std::make_shared<CaptureBuffer>()),
          previous_tag_(thread_case_tag()),
          previous_failures_(exchange_case_failures(nullptr)) {
        set_thread_case_tag(id + 1);
    }
    CaseRun(const CaseRun&) = delete;
    CaseRun& operator=(const CaseRun&) = delete;
    ~CaseRun() {
        if (!sent_)
            send_failed();
        release_failures();
        set_thread_case_tag(previous_tag_);
    }

    // The message of the first failure the case recorded and went on after (a
    // non-fatal check, an abort on a thread it started), once the body has returned.
    std::optional<std::string> first_recorded_failure() {
        CaseFailures* failures = current_case_failures();
        if (failures == nullptr || failures->count() == 0)
            return std::nullopt;
        return failures->first_message();
    }

    // The failures the case listed so far, first first.
    FailureRecords take_records() {
        CaseFailures* failures = current_case_failures();
        return failures != nullptr ? failures->take_records() : FailureRecords{};
    }

    // Calls body with the output captured unless no_capture; an abort becomes its payload.
    template <typename Body>
    std::optional<AbortPayload> call(Body&& body) {
        std::optional<CaptureScope> capture;
        if (!no_capture_)
            capture.emplace(buffer_);
        return call_catching_abort(std::forward<Body>(body), declaration_site(desc_));
    }

    void send(TestOutcome outcome, std::optional<std::chrono::nanoseconds> exec_time,
              FailureRecords&& failures) {
        // A child the case forked, back here: the run's own process sends the result.
        if (in_forked_child())
            end_forked_child(outcome.is_failure() ? 101 : 0);
        sent_ = true;
        results_.send(
            {id_, std::move(outcome), exec_time, buffer_->close(), {}, std::move(failures)});
    }

  private:
    // The thread unwinds without a result: out of line, so that the run of a case
    // that sent one pays nothing for it.
    [[gnu::noinline]] void send_failed() {
        send(TestOutcome::failed(), std::nullopt, take_records());
    }

    // Gives up this thread's share of the case's record: threads the case started may
    // still hold theirs.
    void release_failures() {
        if (CaseFailures* failures = exchange_case_failures(previous_failures_))
            failures->release();
    }

    const TestDescriptor& desc_;
    std::uint64_t id_;
    bool no_capture_;
    ResultQueue& results_;
    std::shared_ptr<CaptureBuffer> buffer_;
    std::uint64_t previous_tag_;
    CaseFailures* previous_failures_;
    bool sent_ = false;
};

// A skip is listed beside the failures: where it was called, with its reason.
FailureRecord skip_record(const SkipCase& skip) {
    FailureRecord record = failure_of(FailureRecord::Kind::skip);
    record.file = platform_source_path(skip.where().file);
    record.line = skip.where().line;
    record.column = skip.where().column;
    record.message = skip.reason();
    record.text = skip.reason();
    record.thread = current_thread_name();
    return record;
}

// A returned failure counts as an abort: it leaves a report like one, at the case's
// declaration, so that its text reaches every report format. Out of line, so that
// the body's call stays as small as a passing case needs.
[[gnu::noinline]] AbortPayload returned_failure(const TestDescriptor& desc,
                                                const std::string& text) {
    FailureRecord record = failure_of(FailureRecord::Kind::panic);
    record.message = text;
    report_and_record(std::move(record), declaration_site(desc), text);
    return AbortPayload::text(text);
}

}  // namespace

SourceSite declaration_site(const TestDescriptor& desc) {
    return {desc.source_file, desc.start_line, desc.start_col};
}

void run_case_here(const TestDescriptor& desc, const TestFn& body, std::uint64_t id,
                   bool no_capture, const std::optional<TimeOptions>& time_options,
                   ResultQueue& results, std::shared_ptr<CaptureBuffer> capture) {
    CaseRun run(desc, id, no_capture, std::move(capture), results);
    std::optional<SkipCase> skip;
    const auto start = std::chrono::steady_clock::now();
    const std::optional<AbortPayload> payload = run.call([&]() -> std::optional<AbortPayload> {
        TestFnResult result;
        try {
            result = body();
        } catch (const SkipCase& skipped) {
            skip = skipped;
            return std::nullopt;
        }
        if (result.ok())
            return std::nullopt;
        return returned_failure(desc, result.failure_text());
    });
    std::optional<std::chrono::nanoseconds> exec_time;
    if (time_options)
        exec_time = std::chrono::steady_clock::now() - start;
    FailureRecords failures = run.take_records();
    // Failures recorded on the way fail the case whatever its ending; the first one's
    // message is the case's.
    if (std::optional<std::string> failure = run.first_recorded_failure()) {
        run.send(TestOutcome::failed_with_message(std::move(*failure)), exec_time,
                 std::move(failures));
    } else if (skip) {
        failures.add(skip_record(*skip));
        run.send(TestOutcome::skipped(skip->reason()), std::nullopt, std::move(failures));
    } else {
        TestOutcome outcome = classify_outcome(desc, payload, time_options, exec_time, &failures);
        run.send(std::move(outcome), exec_time, std::move(failures));
    }
}

void run_bench_here(const TestDescriptor& desc, const BenchFn& body, std::uint64_t id,
                    bool no_capture, ResultQueue& results, std::shared_ptr<CaptureBuffer> capture) {
    CaseRun run(desc, id, no_capture, std::move(capture), results);
    BenchSamples samples;
    const std::optional<AbortPayload> payload = run.call([&]() -> std::optional<AbortPayload> {
        samples = measure_benchmark(body);
        return std::nullopt;
    });
    FailureRecords failures = run.take_records();
    if (std::optional<std::string> failure = run.first_recorded_failure())
        run.send(TestOutcome::failed_with_message(std::move(*failure)), std::nullopt,
                 std::move(failures));
    else
        run.send(payload ? TestOutcome::failed() : TestOutcome::bench(samples), std::nullopt,
                 std::move(failures));
}

}  // namespace runner
