// A runner client written with the public headers alone that adds a report format
// (tally) and a record (REPORTERS_TEST_RECORD: "on" feeds it, "unmade" makes its
// factory fail, "broken" makes its writes fail); tests/blackbox/test_reporters.py
// holds what each prints.
#include <runner/entry/user_reporters.hpp>
#include <runner/runner.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

RUNNER_SETTINGS_PREFIX("REPORTERS_TEST_");

RUNNER_TEST(passes) {}

RUNNER_TEST(fails) {
    REQUIRE_EQ(1, 2);
}

namespace {

// One line per result and the counts at the end; the run's success is the counts'.
class Tally final : public runner::ReportFormatter {
  public:
    explicit Tally(runner::OutputSink& out) : out_(out) {}

    runner::IoStatus on_result(const runner::TestDescriptor& desc,
                               const runner::TestOutcome& outcome,
                               std::optional<std::chrono::nanoseconds>, std::string_view,
                               const runner::RunState&) override {
        return out_.write((outcome.is_failure() ? "- " : "+ ") + desc.name + "\n");
    }
    runner::IoResult<bool> on_run_finish(const runner::RunState& state) override {
        RUNNER_TRY(out_.write(std::to_string(state.passed) + " passed, " +
                              std::to_string(state.failed) + " failed\n"));
        return state.failed == 0;
    }

  private:
    runner::OutputSink& out_;
};

std::unique_ptr<runner::ReportFormatter> make_tally(const runner::FormatRequest& request) {
    return std::make_unique<Tally>(request.out);
}

// Each event it sees, or the error of a write that failed.
class Trail final : public runner::ReportFormatter {
  public:
    Trail(runner::OutputSink& out, bool broken) : out_(out), broken_(broken) {}

    runner::IoStatus on_test_discovered(const runner::TestDescriptor& desc,
                                        std::string_view) override {
        return write("record: listed " + desc.name + "\n");
    }
    runner::IoStatus on_result(const runner::TestDescriptor& desc, const runner::TestOutcome&,
                               std::optional<std::chrono::nanoseconds>, std::string_view,
                               const runner::RunState&) override {
        return write("record: result " + desc.name + "\n");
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

runner::IoResult<std::unique_ptr<runner::ReportFormatter>> make_trail(
    const runner::FormatRequest& request) {
    const char* setting = std::getenv(runner::setting_name("RECORD").c_str());
    const std::string_view mode = setting != nullptr ? setting : "";
    if (mode == "unmade")
        return runner::IoError::from_kind(runner::ErrorKind::PermissionDenied);
    if (mode != "on" && mode != "broken")
        return std::unique_ptr<runner::ReportFormatter>();
    return std::unique_ptr<runner::ReportFormatter>(
        std::make_unique<Trail>(request.out, mode == "broken"));
}

}  // namespace

RUNNER_REPORT_FORMAT(tally, {.name = "tally", .summary = "Count the results", .run = &make_tally});
RUNNER_REPORT_RECORD(trail, {.run = &make_trail, .listing = &make_trail});
