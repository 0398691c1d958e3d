// A case ignored by its declaration, one that skipped itself and one the run never
// started are three outcomes, shown alike: each built-in format writes the same bytes
// for all three, but JUnit, which has an element only for the one never started.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <runner/base/output_sink.hpp>
#include <runner/core/run_options.hpp>
#include <runner/formats/format_table.hpp>
#include <runner/reports/log_lines.hpp>

namespace runner {
namespace {

TestDescriptor with_reason() {
    TestDescriptor desc;
    desc.name = "m::case";
    desc.ignore_message = "no display";
    return desc;
}

// A whole run of the one case, as the format writes it.
std::string run_of(const ReportFormat& format, const TestOutcome& outcome) {
    RunOptions options;
    options.color = ColorChoice::never;
    options.format = &format;
    StringSink out;
    const std::unique_ptr<ReportFormatter> report = format.run({out, options});
    RunState state;
    state.total = 1;
    const TestDescriptor desc = with_reason();
    EXPECT_TRUE(report->on_run_start(1, std::nullopt));
    EXPECT_TRUE(report->on_test_start(desc));
    EXPECT_TRUE(report->on_result(desc, outcome, std::nullopt, "", state));
    CompletedTest result;
    result.outcome = outcome;
    state.count(desc, std::move(result));
    EXPECT_TRUE(report->on_run_finish(state));
    return out.text();
}

TEST(OutcomeKinds, SkippedAndNotRunShowAsIgnoredInEveryFormat) {
    const TestOutcome ignored = TestOutcome::ignored();
    const TestOutcome skipped = TestOutcome::skipped("no display");
    const TestOutcome not_run = TestOutcome::not_run("no display");
    for (const ReportFormat* format : builtin_formats()) {
        SCOPED_TRACE(std::string(format->name));
        const std::string shown = run_of(*format, ignored);
        EXPECT_EQ(run_of(*format, skipped), shown);
        if (format->name == "junit") {
            EXPECT_EQ(shown.find("m::case"), std::string::npos) << shown;
            EXPECT_NE(run_of(*format, not_run), shown);
            EXPECT_NE(run_of(*format, not_run).find("<skipped message=\"no display\"/>"),
                      std::string::npos);
        } else {
            EXPECT_NE(shown.find("no display"), std::string::npos) << shown;
            EXPECT_EQ(run_of(*format, not_run), shown);
        }
    }
    const std::string line = result_log_line(with_reason(), ignored, std::nullopt, "");
    EXPECT_EQ(line, "ignored: no display m::case\n");
    EXPECT_EQ(result_log_line(with_reason(), skipped, std::nullopt, ""), line);
    EXPECT_EQ(result_log_line(with_reason(), not_run, std::nullopt, ""), line);
}

}  // namespace
}  // namespace runner
