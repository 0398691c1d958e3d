#include <runner/execution/run_in_process.hpp>

#include <chrono>
#include <memory>
#include <utility>

#include <runner/base/capture.hpp>
#include <runner/base/fatal_events.hpp>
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
          previous_tag_(thread_case_tag()) {
        set_thread_case_tag(id + 1);
    }
    CaseRun(const CaseRun&) = delete;
    CaseRun& operator=(const CaseRun&) = delete;
    ~CaseRun() {
        if (!sent_)
            send(TestOutcome::failed(), std::nullopt);
        set_thread_case_tag(previous_tag_);
    }

    // Calls body with the output captured unless no_capture; an abort becomes its payload.
    template <typename Body>
    std::optional<AbortPayload> call(Body&& body) {
        std::optional<CaptureScope> capture;
        if (!no_capture_)
            capture.emplace(buffer_);
        return call_catching_abort(std::forward<Body>(body), declaration_site(desc_));
    }

    void send(TestOutcome outcome, std::optional<std::chrono::nanoseconds> exec_time) {
        sent_ = true;
        results_.send({id_, desc_, std::move(outcome), exec_time, buffer_->close()});
    }

  private:
    const TestDescriptor& desc_;
    std::uint64_t id_;
    bool no_capture_;
    ResultQueue& results_;
    std::shared_ptr<CaptureBuffer> buffer_;
    std::uint64_t previous_tag_;
    bool sent_ = false;
};

}  // namespace

SourceSite declaration_site(const TestDescriptor& desc) {
    return {desc.source_file, desc.start_line, desc.start_col};
}

void run_in_process(const TestDescriptor& desc, const TestFn& body, std::uint64_t id,
                    bool no_capture, const std::optional<TimeOptions>& time_options,
                    ResultQueue& results, std::shared_ptr<CaptureBuffer> capture) {
    CaseRun run(desc, id, no_capture, std::move(capture), results);
    const auto start = std::chrono::steady_clock::now();
    const std::optional<AbortPayload> payload = run.call([&]() -> std::optional<AbortPayload> {
        const TestFnResult result = body();
        if (result.ok())
            return std::nullopt;
        // A returned failure counts as an abort: it leaves a report like one, at the
        // case's declaration, so that its text reaches every report format.
        report_failure(declaration_site(desc), result.failure_text());
        return AbortPayload::text(result.failure_text());
    });
    std::optional<std::chrono::nanoseconds> exec_time;
    if (time_options)
        exec_time = std::chrono::steady_clock::now() - start;
    run.send(classify_outcome(desc, payload, time_options, exec_time), exec_time);
}

void run_bench_in_process(const TestDescriptor& desc, const BenchFn& body, std::uint64_t id,
                          bool no_capture, ResultQueue& results,
                          std::shared_ptr<CaptureBuffer> capture) {
    CaseRun run(desc, id, no_capture, std::move(capture), results);
    BenchSamples samples;
    const std::optional<AbortPayload> payload = run.call([&]() -> std::optional<AbortPayload> {
        samples = measure_benchmark(body);
        return std::nullopt;
    });
    run.send(payload ? TestOutcome::failed() : TestOutcome::bench(samples), std::nullopt);
}

}  // namespace runner
