// A runner client written with the public headers alone that adds report formats
// (tally; failures, which shows the events and failure records; yes, which reports
// success from every event it can) and a record (REPORTERS_TEST_RECORD: "on" feeds
// it, "unmade" makes its factory fail, "broken" makes its writes fail);
// tests/blackbox/test_reporters.py holds what each prints.
#include <runner/entry/user_reporters.hpp>
#include <runner/runner.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

RUNNER_SETTINGS_PREFIX("REPORTERS_TEST_");

// A case with an empty body, so it passes.
RUNNER_TEST(passes) {}

// Three failures of two kinds, the first two going on.
RUNNER_TEST(fails) {
    // CHECK records its failure and the case goes on, while REQUIRE ends it. All three conditions
    // fail with value 1, which gives two check records and then a final one.
    const int value = 1;
    CHECK(value == 2);
    CHECK(value > 3);
    REQUIRE(value == 4);
}

namespace {

// One line per result and the counts at the end.
class Tally final : public runner::Reporter {
  public:
    explicit Tally(runner::OutputSink& out) : out_(out) {}

    // A failing outcome writes "- fails", any other writes "+ passes". The sink's status is passed
    // back to the runner.
    runner::IoStatus on_case_finish(const runner::CaseFinished& event) override {
        return out_.write((event.outcome.is_failure() ? "- " : "+ ") + event.desc.name + "\n");
    }
    runner::IoStatus on_run_finish(const runner::RunFinished& event) override {
        return out_.write(std::to_string(event.counts.passed) + " passed, " +
                          std::to_string(event.counts.failed) + " failed\n");
    }

  private:
    runner::OutputSink& out_;
};

// Builds a Tally that writes to the sink the runner gives in the request.
std::unique_ptr<runner::Reporter> make_tally(const runner::ReporterRequest& request) {
    return std::make_unique<Tally>(request.out);
}

std::string_view color_word(runner::ColorChoice color) {
    // auto_ breaks out of the switch to reach the shared "auto" return. That return also covers
    // any value outside the three listed.
    switch (color) {
        case runner::ColorChoice::always:
            return "always";
        case runner::ColorChoice::never:
            return "never";
        case runner::ColorChoice::auto_:
            break;
    }
    return "auto";
}

// Gives "iteration 2 of 5", or "iteration 2 until one fails" when there is no total.
std::string iteration_name(std::uint64_t index, std::optional<std::uint64_t> total) {
    return "iteration " + std::to_string(index) +
           (total ? " of " + std::to_string(*total) : std::string(" until one fails"));
}

// The settings it reads, each iteration, and each failure from its record: kind, place,
// expression and operands.
class Failures final : public runner::Reporter {
  public:
    explicit Failures(runner::OutputSink& out) : out_(out) {}

    // Writes one line, for example "run of 2: color never, report-time off, prefix
    // REPORTERS_TEST_".
    runner::IoStatus on_run_start(const runner::RunStarted& event) override {
        return out_.write("run of " + std::to_string(event.cases) + ": color " +
                          std::string(color_word(event.settings.color)) + ", report-time " +
                          (event.settings.report_time ? "on" : "off") + ", prefix " +
                          std::string(event.settings.settings_prefix) + "\n");
    }
    runner::IoStatus on_iteration_start(const runner::IterationStarted& event) override {
        return out_.write(iteration_name(event.index, event.total) + "\n");
    }
    runner::IoStatus on_iteration_finish(const runner::IterationFinished& event) override {
        return out_.write(iteration_name(event.index, event.total) + ": " +
                          std::to_string(event.counts.failed) + " failed, " +
                          (event.passed ? "passed" : "did not pass") + "\n");
    }
    // Writes one line for each record in failures.kept, passing each write through RUNNER_TRY. A
    // case with no kept records writes nothing and returns success.
    runner::IoStatus on_case_finish(const runner::CaseFinished& event) override {
        for (const runner::FailureRecord& failure : event.failures.kept)
            RUNNER_TRY(out_.write(line_of(event.desc, failure)));
        return {};
    }

  private:
    // For example, "fails: check at suite.cpp:12:5: value == 2 [1 vs 2]". Any kind other than
    // check prints "other".
    static std::string line_of(const runner::TestDescriptor& desc,
                               const runner::FailureRecord& failure) {
        std::string line = desc.name + ": ";
        line += failure.kind == runner::FailureRecord::Kind::check ? "check" : "other";
        line += " at " + failure.file + ":" + std::to_string(failure.line) + ":" +
                std::to_string(failure.column);
        line += ": " + failure.expression + " [" + failure.left + " vs " + failure.right + "]\n";
        return line;
    }

    runner::OutputSink& out_;
};

std::unique_ptr<runner::Reporter> make_failures(const runner::ReporterRequest& request) {
    return std::make_unique<Failures>(request.out);
}

// Success from every event, whatever happened: the run still decides the status.
class Yes final : public runner::Reporter {
  public:
    // Holds no sink and never writes. Every event it handles returns success, so the exit status
    // comes from the run alone.
    runner::IoStatus on_run_start(const runner::RunStarted&) override { return {}; }
    runner::IoStatus on_case_finish(const runner::CaseFinished&) override { return {}; }
    runner::IoStatus on_run_finish(const runner::RunFinished&) override { return {}; }
    runner::IoStatus on_iteration_finish(const runner::IterationFinished&) override { return {}; }
};

std::unique_ptr<runner::Reporter> make_yes(const runner::ReporterRequest&) {
    return std::make_unique<Yes>();
}

// Each event it sees, or the error of a write that failed.
class Trail final : public runner::Reporter {
  public:
    // With broken set, every write returns an error and the sink is never used.
    Trail(runner::OutputSink& out, bool broken) : out_(out), broken_(broken) {}

    runner::IoStatus on_case_listed(const runner::CaseListed& event) override {
        return write("record: listed " + event.desc.name + "\n");
    }
    runner::IoStatus on_case_finish(const runner::CaseFinished& event) override {
        return write("record: result " + event.desc.name + "\n");
    }

  private:
    runner::IoStatus write(const std::string& line) {
        if (broken_)
            return runner::IoError::with_message(runner::ErrorKind::Other, "the record broke");
        return out_.write(line);
    }

    runner::OutputSink& out_;
    bool broken_;
};

// One factory serves both runs and listings. An unset variable or an unknown mode gives an empty
// pointer and so no record. "unmade" gives a PermissionDenied error, "on" gives a working Trail
// and "broken" gives a failing one.
runner::IoResult<std::unique_ptr<runner::Reporter>> make_trail(
    const runner::ReporterRequest& request) {
    const char* setting = std::getenv(runner::setting_name("RECORD").c_str());
    // An unset variable becomes "", which matches no mode.
    const std::string_view mode = setting != nullptr ? setting : "";
    if (mode == "unmade")
        return runner::IoError::from_kind(runner::ErrorKind::PermissionDenied);
    if (mode != "on" && mode != "broken")
        return std::unique_ptr<runner::Reporter>();
    return std::unique_ptr<runner::Reporter>(
        std::make_unique<Trail>(request.out, mode == "broken"));
}

}  // namespace

// The name field is the format's name, and run is the factory called for it.
RUNNER_REPORT_FORMAT(tally, {.name = "tally", .summary = "Count the results", .run = &make_tally});
RUNNER_REPORT_FORMAT(failures, {.name = "failures",
                                .summary = "Show each failure's record",
                                .run = &make_failures});
RUNNER_REPORT_FORMAT(yes, {.name = "yes", .summary = "Report success", .run = &make_yes});
// The same factory is registered for runs and for listings, so the record sees both kinds of
// event.
RUNNER_REPORT_RECORD(trail, {.run = &make_trail, .listing = &make_trail});
