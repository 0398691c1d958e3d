// Lines that both console reports write alike.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <runner/console/pretty_report.hpp>
#include <runner/console/terse_report.hpp>
#include "console_fixture.hpp"

namespace runner {
namespace {

using testing::make_desc;
using testing::RecordingSink;

using MakeReport = std::function<std::unique_ptr<ReportFormatter>(ConsoleOutput&)>;

// Both reports are built multithreaded with name width 0; the pretty one has no time options.
const MakeReport both_reports[] = {
    [](ConsoleOutput& out) { return std::make_unique<PrettyReport>(out, 0, true, std::nullopt); },
    [](ConsoleOutput& out) { return std::make_unique<TerseReport>(out, 0, true); },
};

// The text that one operation writes on each report.
void expect_text(const std::function<IoStatus(ReportFormatter&)>& operation,
                 const std::string& text) {
    // Each report gets a fresh sink, so the text of one report never carries into the check of the
    // other.
    for (const MakeReport& make : both_reports) {
        RecordingSink sink;
        ConsoleOutput out(sink, true);
        auto report = make(out);
        ASSERT_TRUE(operation(*report));
        EXPECT_EQ(sink.text(), text);
    }
}

TEST(SharedLines, RunStartNamesCountAndSeed) {
    const struct {
        std::uint64_t count;
        std::optional<std::uint64_t> seed;
        const char* line;
    } cases[] = {
        {0, std::nullopt, "\nrunning 0 tests\n"},
        {1, std::nullopt, "\nrunning 1 test\n"},
        {2, std::nullopt, "\nrunning 2 tests\n"},
        {1, 42, "\nrunning 1 test (shuffle seed: 42)\n"},
        {2, 18446744073709551615u, "\nrunning 2 tests (shuffle seed: 18446744073709551615)\n"},
    };
    // The seed part appears only when a seed is given. The largest 64-bit value prints in full,
    // and a count of 1 reads "test".
    for (const auto& c : cases)
        expect_text([&](ReportFormatter& r) { return r.on_run_start(c.count, c.seed); }, c.line);
}

TEST(SharedLines, LongRunningNotice) {
    // The notice is a whole line that names the case.
    expect_text([](ReportFormatter& r) { return r.on_timeout(make_desc("slow")); },
                "test slow has been running for over 60 seconds\n");
}

// Both figures print with two decimals: 1.234 gives 1.23 and 0.5 gives 0.50.
TEST(SharedLines, DoctestTimingLine) {
    expect_text([](ReportFormatter& r) { return r.on_merged_doctests_times(1.234, 0.5); },
                "all doctests ran in 1.23s; merged doctests compilation took 0.50s\n");
    // 0.005 prints as 0.01 and 12 prints as 12.00.
    expect_text([](ReportFormatter& r) { return r.on_merged_doctests_times(0.005, 12); },
                "all doctests ran in 0.01s; merged doctests compilation took 12.00s\n");
}

}  // namespace
}  // namespace runner
