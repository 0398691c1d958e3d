/*
 * Checks the text PrettyReport writes through ConsoleOutput into a RecordingSink: the listing, the
 * "test name ... result" lines, optional timings, and the end-of-run summary with its output
 * sections. The Pretty helper builds the sink, the output and the report, and holds a RunState
 * that most tests fill by hand before on_run_finish. A single-threaded report writes the name
 * prefix at on_test_start, while a multithreaded one holds it back and writes it together with the
 * result. Failures, time-limit failures, flaky retries and shown successes each get a section of
 * output blocks, followed by a second heading with the sorted names.
 */
#include <runner/console/pretty_report.hpp>

#include <gtest/gtest.h>

#include "console_fixture.hpp"

namespace runner {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using testing::bench_desc;
using testing::deliver_retried;
using testing::listing_counts;
using testing::make_desc;
using testing::RecordingSink;
using testing::RetriedCases;
using testing::strip_ansi;

// Two long names with a shared start. Result lines keep delivery order, while failure name lists
// are sorted.
constexpr const char* grid = "dashboard_layout_grid_baseline_defines_three_column_shell";
constexpr const char* defaults = "dashboard_layout_tests_refresh_and_selection_defaults";

// Member order matters: sink is declared before out and out before report, because each is built
// from a reference to the one before it.
struct Pretty {
    explicit Pretty(bool multithreaded = false, std::optional<TimeOptions> time = std::nullopt,
                    bool color = false, std::size_t name_width = 0)
        : out(sink, color), report(out, name_width, multithreaded, std::move(time)) {}
    RecordingSink sink;
    ConsoleOutput out;
    PrettyReport report;
    RunState state;

    // Passes an empty string as the fourth argument, along with the shared state. Leaving time out
    // means no timing text appears.
    IoStatus result(const TestDescriptor& desc, const TestOutcome& outcome,
                    std::optional<nanoseconds> time = std::nullopt) {
        return report.on_result(desc, outcome, time, "", state);
    }
};

TEST(PrettyReport, ListingWritesNameLinesAndTheCountLine) {
    Pretty both;
    ASSERT_TRUE(both.report.on_discovery_start());
    ASSERT_TRUE(both.report.on_test_discovered(make_desc(grid), "test"));
    ASSERT_TRUE(both.report.on_test_discovered(make_desc(defaults), "test"));
    // Each discovered case becomes "name: kind". The count line follows after a blank line.
    ASSERT_TRUE(both.report.on_discovery_finish(listing_counts(2)));
    EXPECT_EQ(both.sink.text(), std::string(grid) + ": test\n" + defaults +
                                    ": test\n"
                                    "\n"
                                    "2 tests, 0 benchmarks\n");

    // The blank line before the count line depends on the counts, not on whether names were
    // written: all-zero counts give none. A count of 1 takes the singular, and the ignored count
    // does not appear in the line.
    const struct {
        std::uint64_t tests, benchmarks, ignored;
        const char* line;
    } counts[] = {
        {0, 0, 0, "0 tests, 0 benchmarks\n"},
        {1, 1, 1, "\n1 test, 1 benchmark\n"},
        {0, 2, 0, "\n0 tests, 2 benchmarks\n"},
    };
    for (const auto& c : counts) {
        Pretty listing;
        ASSERT_TRUE(listing.report.on_discovery_start());
        ASSERT_TRUE(
            listing.report.on_discovery_finish(listing_counts(c.tests, c.benchmarks, c.ignored)));
        EXPECT_EQ(listing.sink.text(), c.line);
    }
}

TEST(PrettyReport, NamePrefixCarriesTheModeLabelAndBenchmarkPadding) {
    auto with = [](auto change) {
        TestDescriptor desc = make_desc("case");
        change(desc);
        return desc;
    };
    // Label precedence in these cases: should panic beats compile_fail, compile_fail with no_run
    // reads "compile fail", and no_run alone reads "compile". ignore drops the label. A benchmark
    // name is padded to name_width 6, so "b" gains five spaces, and a longer name is left whole.
    // Plain tests are not padded.
    const struct {
        TestDescriptor desc;
        const char* prefix;
    } cases[] = {
        {make_desc("case"), "test case ... "},
        {with([](auto& d) { d.panic_expectation = PanicExpectation::expected(); }),
         "test case - should panic ... "},
        {with([](auto& d) { d.panic_expectation = PanicExpectation::expected_with_message("x"); }),
         "test case - should panic ... "},
        {with([](auto& d) {
             d.panic_expectation = PanicExpectation::expected();
             d.compile_fail = true;
         }),
         "test case - should panic ... "},
        {with([](auto& d) {
             d.compile_fail = true;
             d.no_run = true;
         }),
         "test case - compile fail ... "},
        {with([](auto& d) { d.no_run = true; }), "test case - compile ... "},
        {with([](auto& d) {
             d.ignore = true;
             d.panic_expectation = PanicExpectation::expected();
         }),
         "test case ... "},
        {bench_desc("b"), "test b      ... "},
        {bench_desc("bench_long_name"), "test bench_long_name ... "},
        {with([](auto& d) { d.name = "tiny"; }), "test tiny ... "},  // not a benchmark: unpadded
    };
    for (const auto& c : cases) {
        // name_width is 6 for every case.
        Pretty pretty(false, std::nullopt, false, 6);
        ASSERT_TRUE(pretty.report.on_test_start(c.desc));
        EXPECT_EQ(pretty.sink.text(), c.prefix);
    }
}

TEST(PrettyReport, PrefixGoesOutAtStartSingleThreadedAndWithTheResultOtherwise) {
    Pretty single;
    ASSERT_TRUE(single.report.on_test_start(make_desc("a")));
    EXPECT_EQ(single.sink.text(), "test a ... ");
    ASSERT_TRUE(single.result(make_desc("a"), TestOutcome::ok()));
    EXPECT_EQ(single.sink.text(), "test a ... ok\n");

    Pretty multi(true);
    ASSERT_TRUE(multi.report.on_test_start(make_desc("a")));
    ASSERT_TRUE(multi.report.on_test_start(make_desc("b")));
    // A multithreaded report writes nothing at start, so the prefix can go out whole with its
    // result.
    EXPECT_EQ(multi.sink.text(), "");
    ASSERT_TRUE(multi.result(make_desc("b"), TestOutcome::failed()));
    ASSERT_TRUE(multi.result(make_desc("a"), TestOutcome::ok()));
    // Lines follow the order of the results (b, then a), not the order of the starts.
    EXPECT_EQ(multi.sink.text(), "test b ... FAILED\ntest a ... ok\n");
}

TEST(PrettyReport, ResultWordsAndTheirColours) {
    TestDescriptor with_message = make_desc("c");
    with_message.ignore_message = "needs a display";
    // The "+/-" figure is max minus min: 1012.25 - 1000 = 12.25. The median prints with a
    // thousands separator and two decimals as 1,005.30. Only the word "bench" is coloured.
    const BenchSamples samples{
        .median = 1005.3, .min = 1000, .max = 1012.25, .sum = 0, .mb_per_second = 120};
    const struct {
        TestDescriptor desc;
        TestOutcome outcome;
        const char* colored;
    } cases[] = {
        {make_desc("c"), TestOutcome::ok(), "\x1b[32mok\x1b[0m\n"},
        {make_desc("c"), TestOutcome::failed(), "\x1b[31mFAILED\x1b[0m\n"},
        {make_desc("c"), TestOutcome::failed_with_message("not shown here"),
         "\x1b[31mFAILED\x1b[0m\n"},
        {make_desc("c"), TestOutcome::ignored(), "\x1b[33mignored\x1b[0m\n"},
        {with_message, TestOutcome::ignored(), "\x1b[33mignored, needs a display\x1b[0m\n"},
        {make_desc("c"), TestOutcome::time_limit_exceeded(),
         "\x1b[31mFAILED (time limit exceeded)\x1b[0m\n"},
        {make_desc("c"), TestOutcome::bench(samples),
         "\x1b[36mbench\x1b[0m:       1,005.30 ns/iter (+/- 12.25) = 120 MB/s\n"},
    };
    for (const auto& c : cases) {
        Pretty colored(true, std::nullopt, true);
        ASSERT_TRUE(colored.result(c.desc, c.outcome));
        EXPECT_EQ(colored.sink.text(), std::string("test c ... ") + c.colored);

        // The plain text must equal the coloured text with its escapes stripped, so colour may
        // only wrap words and must not change the text around them.
        Pretty plain(true);
        ASSERT_TRUE(plain.result(c.desc, c.outcome));
        EXPECT_EQ(plain.sink.text(), strip_ansi(colored.sink.text()));
    }
}

TEST(PrettyReport, TimeIsShownOnlyWithTimeOptionsAndATime) {
    Pretty untimed(true);
    ASSERT_TRUE(untimed.result(make_desc("a"), TestOutcome::ok(), milliseconds(4)));
    EXPECT_EQ(untimed.sink.text(), "test a ... ok\n");

    // A time is shown only with TimeOptions and a time. It prints as seconds with three decimals
    // in angle brackets: 4 ms gives <0.004s>. The ignored case has no time and gets nothing.
    Pretty timed(true, TimeOptions{});
    ASSERT_TRUE(timed.result(make_desc("a"), TestOutcome::ok(), milliseconds(4)));
    ASSERT_TRUE(timed.result(make_desc("b"), TestOutcome::ignored()));
    ASSERT_TRUE(
        timed.result(make_desc("c", TestKind::unit), TestOutcome::failed(), milliseconds(200)));
    EXPECT_EQ(timed.sink.text(),
              "test a ... ok <0.004s>\ntest b ... ignored\ntest c ... FAILED <0.200s>\n");
}

TEST(PrettyReport, TimeColourFollowsTheKindThresholdsInclusively) {
    TimeOptions options;
    options.unit_threshold = {milliseconds(50), milliseconds(100)};
    options.integration_threshold = {milliseconds(500), milliseconds(1000)};
    options.doctest_threshold = {milliseconds(7), milliseconds(9)};
    const std::string yellow = "\x1b[33m";
    const std::string red = "\x1b[31m";
    // Both bounds are inclusive: a time equal to the first bound is yellow, one equal to the
    // second is red, and one nanosecond less stays one step lower. TestKind::unknown has no
    // threshold set here and turns at 60 s and 120 s.
    const struct {
        TestKind kind;
        nanoseconds time;
        std::string color;  // empty: plain
    } cases[] = {
        {TestKind::unit, milliseconds(50) - nanoseconds(1), ""},
        {TestKind::unit, milliseconds(50), yellow},
        {TestKind::unit, milliseconds(100) - nanoseconds(1), yellow},
        {TestKind::unit, milliseconds(100), red},
        {TestKind::integration, milliseconds(100), ""},
        {TestKind::integration, milliseconds(500), yellow},
        {TestKind::integration, milliseconds(1000), red},
        {TestKind::doctest, milliseconds(8), yellow},
        {TestKind::doctest, milliseconds(9), red},
        {TestKind::unknown, std::chrono::seconds(59), ""},
        {TestKind::unknown, std::chrono::seconds(60), yellow},
        {TestKind::unknown, std::chrono::seconds(120) - nanoseconds(1), yellow},
        {TestKind::unknown, std::chrono::seconds(120), red},
    };
    for (const auto& c : cases) {
        Pretty pretty(true, options, true);
        ASSERT_TRUE(pretty.result(make_desc("t", c.kind), TestOutcome::ok(), c.time));
        // The whole line goes out in one write; the time stands between the word and
        // the line feed.
        const std::vector<std::string>& writes = pretty.sink.writes();
        ASSERT_EQ(writes.size(), 1u);
        const std::string before = "test t ... \x1b[32mok\x1b[0m";
        ASSERT_TRUE(writes[0].starts_with(before) && writes[0].ends_with("\n")) << writes[0];
        // Takes what lies between the coloured word and the final line feed: it starts at
        // before.size() and its length leaves out one character for the '\n'.
        const std::string time_text =
            writes[0].substr(before.size(), writes[0].size() - before.size() - 1);
        SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(c.kind) << ", "
                                          << c.time.count() << " ns: " << time_text);
        if (c.color.empty()) {
            EXPECT_EQ(time_text.find('\x1b'), std::string::npos);
        } else {
            // rfind at position 0 checks that the time text starts with the expected colour
            // escape.
            EXPECT_EQ(time_text.rfind(c.color, 0), 0u);
            EXPECT_TRUE(time_text.ends_with("s>\x1b[0m"));
        }
    }
}

TEST(PrettyReport, PassingRunEndsWithTheSummary) {
    Pretty pretty(true);
    ASSERT_TRUE(pretty.report.on_run_start(2, std::nullopt));
    ASSERT_TRUE(pretty.result(make_desc(defaults), TestOutcome::ok()));
    ASSERT_TRUE(pretty.result(make_desc(grid), TestOutcome::ok()));
    // The summary reads its counts and run time from state, which is set here by hand.
    pretty.state.total = 2;
    pretty.state.passed = 2;
    pretty.state.exec_time = milliseconds(425);
    ASSERT_TRUE(pretty.report.on_run_finish(pretty.state));
    EXPECT_TRUE(pretty.state.run_passed());
    // 425 ms prints as "finished in 0.42s", with two decimals.
    EXPECT_EQ(pretty.sink.text(),
              std::string("\nrunning 2 tests\n") + "test " + defaults + " ... ok\n" + "test " +
                  grid +
                  " ... ok\n"
                  "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                  "finished in 0.42s\n\n");
}

// With no exec_time set, the "; finished in" part is left out. A run with no failures still reads
// ok.
TEST(PrettyReport, SummaryWithoutARunTimeLeavesOutTheFinishedPart) {
    Pretty pretty;
    pretty.state.filtered_out = 2;
    ASSERT_TRUE(pretty.report.on_run_finish(pretty.state));
    EXPECT_TRUE(pretty.state.run_passed());
    EXPECT_EQ(pretty.sink.text(),
              "\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out\n\n");
}

// A failure message follows its case's output as the note the case would have printed last.
TEST(PrettyReport, FailureSectionsDecodeOutputAddNotesAndSortNames) {
    Pretty pretty;
    RunState& state = pretty.state;
    state.failed = 5;
    state.passed = 1;
    state.exec_time = nanoseconds(1'005'000'000);
    // show_output is unset, so quiet's output is not printed.
    state.successes = {{make_desc("quiet"), "hidden unless shown"}};
    // Each block is the case's output, then "note: " and the message if there is one, then one
    // line feed. odd shows the note glued to output that has no final line feed. Invalid bytes
    // become replacement sequences: zeta's two stray bytes give two, and its cut sequence gives
    // one. alpha has neither output nor message, so it gets no block but is still listed. Names
    // are listed sorted.
    state.failures = {
        {make_desc("zeta"), "bad \xff\xfe bytes \xe2\x82 end"},
        {make_desc("alpha"), ""},
        {make_desc("mid"), "", "expected text"},
        {make_desc("odd"), "cut \xe2\x82", "why \xff"},
    };
    // Time-limit failures get their own section after the failures section, in the same shape.
    state.time_failures = {{make_desc("slow"), "took long\n"}};
    ASSERT_TRUE(pretty.report.on_run_finish(state));
    EXPECT_FALSE(state.run_passed());
    // 1,005,000,000 ns prints as "finished in 1.00s".
    EXPECT_EQ(pretty.sink.text(),
              "\nfailures:\n"
              "\n"
              "---- zeta stdout ----\nbad \xef\xbf\xbd\xef\xbf\xbd bytes \xef\xbf\xbd end\n"
              "---- mid stdout ----\nnote: expected text\n"
              "---- odd stdout ----\ncut \xef\xbf\xbdnote: why \xef\xbf\xbd\n"
              "\nfailures:\n"
              "    alpha\n"
              "    mid\n"
              "    odd\n"
              "    zeta\n"
              "\nfailures (time limit exceeded):\n"
              "\n"
              "---- slow stdout ----\ntook long\n\n"
              "\nfailures (time limit exceeded):\n"
              "    slow\n"
              "\ntest result: FAILED. 1 passed; 5 failed; 0 ignored; 0 measured; 0 filtered out; "
              "finished in 1.00s\n\n");
}

TEST(PrettyReport, SectionsAppearOnlyWhenTheyHaveSomethingToSay) {
    // Only time-limit failures: no empty failures section.
    Pretty timed_out;
    timed_out.state.failed = 1;
    timed_out.state.time_failures = {{make_desc("slow"), ""}};
    ASSERT_TRUE(timed_out.report.on_run_finish(timed_out.state));
    // The heading appears twice with nothing between. slow has no output, so it has no block, but
    // its name is still listed.
    EXPECT_EQ(
        timed_out.sink.text(),
        "\nfailures (time limit exceeded):\n"
        "\nfailures (time limit exceeded):\n"
        "    slow\n"
        "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out\n\n");

    // show_output: successes listed, those without output named only.
    Pretty shown;
    shown.state.show_output = true;
    shown.state.passed = 2;
    shown.state.successes = {{make_desc("b_talks"), "hello\n"}, {make_desc("a_silent"), ""}};
    ASSERT_TRUE(shown.report.on_run_finish(shown.state));
    // Successes are printed only with show_output, in a section that comes before the summary.
    // Names are sorted, so a_silent comes before b_talks.
    EXPECT_EQ(shown.sink.text(),
              "\nsuccesses:\n"
              "\n"
              "---- b_talks stdout ----\nhello\n\n"
              "\nsuccesses:\n"
              "    a_silent\n"
              "    b_talks\n"
              "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out\n\n");

    // Nothing printed: the section is just its two titles.
    Pretty silent;
    silent.state.show_output = true;
    silent.state.passed = 1;
    silent.state.successes = {{make_desc("only"), ""}};
    ASSERT_TRUE(silent.report.on_run_finish(silent.state));
    // With no block to write, only the two headings and the name remain.
    EXPECT_TRUE(
        silent.sink.text().starts_with("\nsuccesses:\n\nsuccesses:\n    only\n\ntest result"));
}

TEST(PrettyReport, SummaryColoursOnlyTheVerdict) {
    Pretty pretty(false, std::nullopt, true);
    pretty.state.failed = 1;
    pretty.state.failures = {{make_desc("f"), "out"}};
    ASSERT_TRUE(pretty.report.on_run_finish(pretty.state));
    // Only the word FAILED is wrapped in colour; the counts and "test result: " stay plain.
    EXPECT_EQ(pretty.sink.text(),
              "\nfailures:\n\n---- f stdout ----\nout\n\nfailures:\n    f\n"
              "\ntest result: \x1b[31mFAILED\x1b[0m. 0 passed; 1 failed; 0 ignored; 0 measured; 0 "
              "filtered out\n\n");
}

TEST(PrettyReport, RetriedCasesNameTheirAttemptsAndShowEachFailedOnesOutput) {
    // Both modes must produce the same text. Single-threaded mode writes the prefix at
    // on_test_start, and multithreaded mode writes it with the result.
    for (const bool multithreaded : {false, true}) {
        SCOPED_TRACE(multithreaded);
        Pretty pretty(multithreaded);
        RunState& state = pretty.state;
        // With two retries a case gets up to three attempts, hence "of 3" and "after 3 attempts".
        state.retries = 2;
        for (const char* name : {"flaky", "broken"}) {
            if (!multithreaded) {
                ASSERT_TRUE(pretty.report.on_test_start(make_desc(name)));
            }
            const bool flaky = name == std::string_view("flaky");
            ASSERT_TRUE(deliver_retried(
                pretty.report, state, make_desc(name),
                flaky ? TestOutcome::ok() : RetriedCases::broken_outcome(), flaky ? "" : "third\n",
                flaky ? RetriedCases::flaky_attempts() : RetriedCases::broken_attempts()));
        }
        ASSERT_TRUE(pretty.report.on_run_finish(state));
        // Earlier failed attempts show as "(attempt N)" blocks, and the last failed attempt shows
        // as a plain block. broken's outcome is a time-limit failure, so it goes to that section.
        // The message "again <&>" passes through without escaping. The summary adds "; 1 flaky".
        EXPECT_EQ(pretty.sink.text(),
                  "test flaky ... ok (flaky: passed on attempt 2 of 3)\n"
                  "test broken ... FAILED (time limit exceeded) after 3 attempts\n"
                  "\nflaky:\n"
                  "\n"
                  "---- flaky stdout (attempt 1) ----\nfirst\nnote: boom\n"
                  "\nflaky:\n"
                  "    flaky\n"
                  "\nfailures (time limit exceeded):\n"
                  "\n"
                  "---- broken stdout (attempt 2) ----\nsecond\nnote: again <&>\n"
                  "---- broken stdout ----\nthird\n\n"
                  "\nfailures (time limit exceeded):\n"
                  "    broken\n"
                  "\ntest result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 0 filtered "
                  "out; 1 flaky\n\n");
    }
}

TEST(PrettyReport, RetriesSetCountFlakyCasesEvenWhenNoneIs) {
    Pretty pretty;
    pretty.state.retries = 1;
    pretty.state.passed = 1;
    ASSERT_TRUE(pretty.report.on_run_finish(pretty.state));
    // Setting retries makes the flaky count appear in the summary even when it is 0.
    EXPECT_EQ(pretty.sink.text(),
              "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; 0 "
              "flaky\n\n");
}

}  // namespace
}  // namespace runner
