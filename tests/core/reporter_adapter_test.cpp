/*
 * Drives a ReporterAdapter with formatter-style calls and checks the typed events it forwards,
 * through a Reporter that turns each event into one line of text. The adapter fills events from
 * RunState as well as from call arguments, so the tests set the state's records, attempts and
 * counts before each call. Listing calls become listing events with their counts. Results become
 * case events with outcome kind, message, time, output, kept and dropped records, and earlier
 * attempts. Run and iteration ends carry the run's counts and a pass or fail verdict.
 */
#include <runner/core/reporter_adapter.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace runner {
namespace {

using namespace std::chrono_literals;

// Each event as one line of the fields it carries.
class Noting final : public Reporter {
  public:
    // Keeps a reference to the caller's vector, which must outlive this reporter.
    explicit Noting(std::vector<std::string>& lines) : lines_(lines) {}

    IoStatus on_listing_start(const ListingStarted&) override { return note("listing"); }
    IoStatus on_case_listed(const CaseListed& e) override {
        return note("listed " + e.desc.name + " " + std::string(e.kind_label));
    }
    IoStatus on_listing_finish(const ListingFinished& e) override {
        return note("listed " + std::to_string(e.tests) + "/" + std::to_string(e.benchmarks) + "/" +
                    std::to_string(e.ignored));
    }
    IoStatus on_run_start(const RunStarted& e) override {
        // An absent seed prints as 0; the thread count comes from the settings the adapter was
        // built with.
        return note("run " + std::to_string(e.cases) + " seed " +
                    std::to_string(e.shuffle_seed.value_or(0)) + " threads " +
                    std::to_string(e.settings.test_threads));
    }
    IoStatus on_iteration_start(const IterationStarted& e) override {
        return note("iteration " + std::to_string(e.index) + " of " +
                    std::to_string(e.total.value_or(0)) + " seed " +
                    std::to_string(e.shuffle_seed.value_or(0)));
    }
    IoStatus on_case_start(const CaseStarted& e) override { return note("start " + e.desc.name); }
    IoStatus on_case_running_long(const CaseRunningLong& e) override {
        return note("long " + e.desc.name);
    }
    // Kind is printed as its integer value and a missing time as 0ns. Then come the kept records'
    // expressions, the dropped count, each earlier attempt as output/failure total, and a final "
    // flaky" when set.
    IoStatus on_case_finish(const CaseFinished& e) override {
        std::string line =
            "case " + e.desc.name + " kind " + std::to_string(static_cast<int>(e.outcome.kind())) +
            " '" + std::string(e.message) + "' " + std::to_string(e.time.value_or(0ns).count()) +
            "ns '" + std::string(e.output) + "' records";
        for (const FailureRecord& record : e.failures.kept)
            line += " " + record.expression;
        line += " +" + std::to_string(e.failures.dropped) + " attempts";
        for (const FailedAttempt& attempt : e.earlier_attempts)
            line += " " + attempt.output + "/" + std::to_string(attempt.failures.total());
        return note(line + (e.flaky ? " flaky" : ""));
    }
    IoStatus on_run_finish(const RunFinished& e) override {
        return note("finish " + counts(e.counts) + (e.passed ? " passed" : " failed"));
    }
    IoStatus on_iteration_finish(const IterationFinished& e) override {
        return note("iteration " + std::to_string(e.index) + " done " + counts(e.counts) +
                    (e.passed ? " passed" : " failed"));
    }

  private:
    static std::string counts(const RunCounts& c) {
        std::string text;
        // Fixed order of the eight counts, which the expected strings below depend on.
        for (const std::uint64_t n : {c.passed, c.failed, c.ignored, c.skipped, c.not_run,
                                      c.measured, c.filtered_out, c.flaky})
            text += (text.empty() ? "" : ",") + std::to_string(n);
        return text;
    }
    IoStatus note(std::string line) {
        lines_.push_back(std::move(line));
        return {};
    }
    std::vector<std::string>& lines_;
};

TestDescriptor named(std::string name) {
    TestDescriptor desc;
    desc.name = std::move(name);
    return desc;
}

FailureRecord failure(std::string expression) {
    FailureRecord record;
    record.kind = FailureRecord::Kind::check;
    record.expression = std::move(expression);
    return record;
}

// Earlier attempts are default-constructed; only their number matters to the counts and the flaky
// verdict.
CompletedTest result(TestOutcome outcome, std::size_t earlier_attempts = 0) {
    CompletedTest completed;
    completed.outcome = std::move(outcome);
    completed.earlier_attempts.resize(earlier_attempts);
    return completed;
}

struct Adapted {
    std::vector<std::string> lines;
    // Declared between lines and adapter: members initialise in declaration order, and the adapter
    // is built from both.
    ReportSettings settings{.test_threads = 3};
    ReporterAdapter adapter{std::make_unique<Noting>(lines), settings};
};

TEST(ReporterAdapter, ListingEventsCarryTheirFields) {
    Adapted a;
    ASSERT_TRUE(a.adapter.on_discovery_start());
    ASSERT_TRUE(a.adapter.on_test_discovered(named("x"), "benchmark"));
    ASSERT_TRUE(a.adapter.on_discovery_finish({.tests = 4, .benchmarks = 1, .ignored = 2}));
    EXPECT_EQ(a.lines, (std::vector<std::string>{"listing", "listed x benchmark", "listed 4/1/2"}));
}

// A result's records and earlier attempts are the ones the state holds while it is
// reported; a passing result after failed attempts is flaky.
TEST(ReporterAdapter, ResultsCarryRecordsAttemptsAndTheirMessage) {
    Adapted a;
    RunState state;
    FailureRecords records;
    // 102 records are added but the expected line lists e0 to e99 then "+2", so 100 are kept and 2
    // are counted as dropped.
    for (int i = 0; i < 102; ++i)
        records.add(failure("e" + std::to_string(i)));
    FailedAttempt attempt;
    attempt.output = "first";
    attempt.failures.add(failure("once"));
    const std::vector<FailedAttempt> attempts{attempt};

    ASSERT_TRUE(a.adapter.on_test_start(named("a")));
    // The timeout reaches the reporter as a running-long event, "long a".
    ASSERT_TRUE(a.adapter.on_timeout(named("a")));
    state.records = &records;
    ASSERT_TRUE(
        a.adapter.on_result(named("a"), TestOutcome::failed_with_message("m"), 5ns, "out", state));
    // Points the state back at no_records so the later results carry no records.
    state.records = &no_records;
    // One earlier failed attempt before a pass gives "first/1" and the flaky suffix.
    state.attempts = attempts;
    ASSERT_TRUE(a.adapter.on_result(named("b"), TestOutcome::ok(), std::nullopt, "", state));
    state.attempts = {};
    TestDescriptor ignored = named("c");
    // An ignored case's message comes from the descriptor's ignore_message, since the result call
    // passes none.
    ignored.ignore_message = "declared";
    ASSERT_TRUE(a.adapter.on_result(ignored, TestOutcome::ignored(), std::nullopt, "", state));
    ASSERT_TRUE(
        a.adapter.on_result(named("d"), TestOutcome::skipped("why"), std::nullopt, "", state));
    ASSERT_TRUE(
        a.adapter.on_result(named("e"), TestOutcome::not_run("never"), std::nullopt, "", state));

    // The failed case's message "m", its 5ns and its output "out" all come from the result call
    // itself.
    std::string first = "case a kind 2 'm' 5ns 'out' records";
    for (int i = 0; i < 100; ++i)
        first += " e" + std::to_string(i);
    first += " +2 attempts";
    // Skipped and not-run cases carry their reasons ("why", "never") as the message, like an
    // ignored case's declared text.
    EXPECT_EQ(a.lines,
              (std::vector<std::string>{"start a", "long a", first,
                                        "case b kind 0 '' 0ns '' records +0 attempts first/1 flaky",
                                        "case c kind 3 'declared' 0ns '' records +0 attempts",
                                        "case d kind 6 'why' 0ns '' records +0 attempts",
                                        "case e kind 7 'never' 0ns '' records +0 attempts"}));
}

// The counts split what the state shows as ignored, and the verdict is the run's:
// failed exactly when a case failed.
TEST(ReporterAdapter, RunAndIterationEndsCarryTheRunsCountsAndVerdict) {
    Adapted a;
    RunState state;
    const std::vector<std::pair<TestDescriptor, CompletedTest>> results = {
        {named("ok"), result(TestOutcome::ok())},
        {named("flaky"), result(TestOutcome::ok(), 1)},
        {named("i"), result(TestOutcome::ignored())},
        {named("s"), result(TestOutcome::skipped("r"))},
        {named("n"), result(TestOutcome::not_run("r"))},
        {named("n2"), result(TestOutcome::not_run("r"))},
        {named("b"), result(TestOutcome::bench({}))},
    };
    state.filtered_out = 9;
    // Each pair is copied so the result can be moved into count.
    for (auto [desc, result] : results)
        state.count(desc, std::move(result));

    ASSERT_TRUE(a.adapter.on_iteration_start({.index = 2, .total = 3, .shuffle_seed = 7}));
    ASSERT_TRUE(a.adapter.on_run_start(7, 7));
    ASSERT_TRUE(a.adapter.on_run_finish(state));
    ASSERT_TRUE(a.adapter.on_iteration_finish({.index = 2, .total = 3}, true));
    state.count(named("f"), result(TestOutcome::time_limit_exceeded()));
    ASSERT_TRUE(a.adapter.on_run_finish(state));
    // The first finish reads: 2 passed (ok and flaky), 0 failed, 1 ignored, 1 skipped, 2 not run,
    // 1 measured bench, 9 filtered out, 1 flaky. The iteration end repeats those counts. Counting
    // the time-limit case then gives 1 failed and a failed verdict.
    EXPECT_EQ(
        a.lines,
        (std::vector<std::string>{
            "iteration 2 of 3 seed 7", "run 7 seed 7 threads 3", "finish 2,0,1,1,2,1,9,1 passed",
            "iteration 2 done 2,0,1,1,2,1,9,1 passed", "finish 2,1,1,1,2,1,9,1 failed"}));
}

}  // namespace
}  // namespace runner
