// The JUnit document: the declaration at run start, the rest in one write at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <runner/reports/junit_report.hpp>
#include "report_fixture.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;
using namespace runner::testing;

// The XML declaration is the whole first write: it goes out at run start, before any result, so
// the tests compare it as its own entry among the sink's writes.
constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Results are held until run finish, which writes the rest of the document in one piece, so the
// sink sees exactly two writes for a whole run.
TEST(JunitReport, PassingRunOfTheProgramsCases) {
    RecordingSink out;
    JunitReport report(out);
    RunState state = make_state(2, 0, 0);
    ASSERT_TRUE(report.on_run_start(2, std::nullopt));
    // Starting a case adds nothing to the document; only results and the end of the run do.
    ASSERT_TRUE(report.on_test_start(grid_case()));
    ASSERT_TRUE(report.on_test_start(defaults_case()));
    ASSERT_TRUE(deliver(report, state, grid_case(), TestOutcome::ok(), std::nullopt, ""));
    ASSERT_TRUE(deliver(report, state, defaults_case(), TestOutcome::ok(), std::nullopt, ""));
    // After both results, only the declaration has been written, which shows the elements are kept
    // pending.
    EXPECT_EQ(out.writes(), std::vector<std::string>{std::string(declaration)});
    // The run's time is set, but the suite element carries no time attribute, and each case
    // delivered without its own time shows time="0".
    state.exec_time = 2ms;
    ASSERT_TRUE(report.on_run_finish(state));
    EXPECT_TRUE(state.run_passed());
    ASSERT_EQ(out.writes().size(), 2u);
    // Integration cases whose names have no '::' take the classname "integration", and tests=2
    // follows the total of two.
    EXPECT_EQ(out.text(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testsuites><testsuite name=\"test\" "
              "package=\"test\" id=\"0\" errors=\"0\" failures=\"0\" tests=\"2\" skipped=\"0\" >"
              "<testcase classname=\"integration\" "
              "name=\"dashboard_layout_grid_baseline_defines_three_column_shell\" time=\"0\"/>"
              "<testcase classname=\"integration\" "
              "name=\"dashboard_layout_tests_refresh_and_selection_defaults\" time=\"0\"/>"
              "<system-out/><system-err/></testsuite></testsuites>\n");
}

// With nothing selected, the document is still complete: an empty suite with every count at zero,
// followed by the empty output elements.
TEST(JunitReport, RunThatSelectsNothing) {
    RecordingSink out;
    JunitReport report(out);
    ASSERT_TRUE(report.on_run_start(0, 42));
    ASSERT_TRUE(report.on_run_finish(RunState{}));
    EXPECT_EQ(out.text(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testsuites><testsuite name=\"test\" "
              "package=\"test\" id=\"0\" errors=\"0\" failures=\"0\" tests=\"0\" skipped=\"0\" >"
              "<system-out/><system-err/></testsuite></testsuites>\n");
}

// tests=10 is the total given to the state, not the eleven deliveries. failures=5 counts the
// doctest, empty, msg, slow and m::pi cases, so a timeout counts as a failure. skipped=3 counts
// the ignored, never-run and self-skipped cases, though only the never-run one gets an element.
TEST(JunitReport, ElementPerOutcome) {
    RecordingSink out;
    JunitReport report(out);
    RunState state = make_state(10, 0, 0);
    // Output of a passing case is written only with show_output set; a failing case has its output
    // written even without it, as the hostile-text test shows.
    state.show_output = true;
    TestDescriptor ignored = make_desc("skipped::one", TestKind::unit);
    ignored.ignore_message = "later";
    const BenchSamples samples{.median = 2, .min = 1, .max = 3, .sum = 10.5, .mb_per_second = 7};
    // A case the run never started has an element with its reason.
    TestDescriptor never = make_desc("never", TestKind::unit);
    never.ignore_message = "not run: \"a\" <b>";
    ASSERT_TRUE(report.on_run_start(10, std::nullopt));
    // A name with '::' splits at its last separator into classname "a::b" and name "c". The 3ms
    // time prints as 0.003, and the output becomes one CDATA section per line joined by &#xA;, so
    // the trailing newline leaves an empty section at the end.
    ASSERT_TRUE(deliver(report, state, make_desc("a::b::c", TestKind::unit), TestOutcome::ok(), 3ms,
                        "hi\n"));
    // A unit case without '::' gets classname "root". With no output its element self-closes, and
    // 250ms prints as 0.25 with trailing zeros dropped.
    ASSERT_TRUE(
        deliver(report, state, make_desc("quiet", TestKind::unit), TestOutcome::ok(), 250ms, ""));
    ASSERT_TRUE(deliver(report, state, make_desc("guide - intro (line 3)", TestKind::doctest),
                        TestOutcome::failed(), 1s, "a\n\nb"));
    // A failure with no message and no output gets a bare failure element and no system-out.
    ASSERT_TRUE(deliver(report, state, make_desc("empty", TestKind::integration),
                        TestOutcome::failed(), std::nullopt, ""));
    // make_desc without a kind gives classname "unknown". The message is escaped into the
    // attribute: <, ", & and the newline become entities, while > stays. The output's ]]> is cut
    // across two sections so the first section never closes early.
    ASSERT_TRUE(deliver(report, state, make_desc("msg"),
                        TestOutcome::failed_with_message("x < \"y\" &\nz"), std::nullopt, "x]]>y"));
    // A timeout is a failure of type "timeout", and its output is left out even though the case
    // failed.
    ASSERT_TRUE(deliver(report, state, make_desc("slow", TestKind::integration),
                        TestOutcome::time_limit_exceeded(), 2s, "not written"));
    ASSERT_TRUE(deliver(report, state, ignored, TestOutcome::ignored(), std::nullopt, ""));
    // The never-run case's skipped message is its ignore reason, escaped the same way as a failure
    // message, with > left as is.
    ASSERT_TRUE(deliver(report, state, never, TestOutcome::not_run(*never.ignore_message),
                        std::nullopt, ""));
    // A case that skipped itself has no element, as an ignored one.
    ASSERT_TRUE(deliver(report, state, ignored, TestOutcome::skipped("no display"), std::nullopt,
                        "not written"));
    // A bench result gets classname "benchmark::root" and takes its time from the samples' sum of
    // 10.5. Its element closes with " />", with a space before the slash, unlike the other
    // elements.
    ASSERT_TRUE(deliver(report, state, make_desc("bench_sum", TestKind::unit),
                        TestOutcome::bench(samples), std::nullopt, ""));
    // The output <?pi is split after the < into two CDATA sections.
    ASSERT_TRUE(deliver(report, state, make_desc("m::pi", TestKind::unit), TestOutcome::failed(),
                        std::nullopt, "<?pi"));
    ASSERT_TRUE(report.on_run_finish(state));
    // Five failures were counted while delivering, so the run does not pass.
    EXPECT_FALSE(state.run_passed());
    EXPECT_EQ(out.writes().at(0), declaration);
    EXPECT_EQ(out.writes().at(1),
              "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" "
              "failures=\"5\" tests=\"10\" skipped=\"3\" >"
              "<testcase classname=\"a::b\" name=\"c\" time=\"0.003\"><system-out>"
              "<![CDATA[hi]]>&#xA;<![CDATA[]]></system-out></testcase>"
              "<testcase classname=\"root\" name=\"quiet\" time=\"0.25\"/>"
              "<testcase classname=\"guide\" name=\"intro (line 3)\" time=\"1\">"
              "<failure type=\"assert\"/><system-out><![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]>"
              "</system-out></testcase>"
              "<testcase classname=\"integration\" name=\"empty\" time=\"0\">"
              "<failure type=\"assert\"/></testcase>"
              "<testcase classname=\"unknown\" name=\"msg\" time=\"0\">"
              "<failure message=\"x &lt; &quot;y&quot; &amp;&#xA;z\" type=\"assert\"/>"
              "<system-out><![CDATA[x]]]]><![CDATA[>y]]></system-out></testcase>"
              "<testcase classname=\"integration\" name=\"slow\" time=\"2\">"
              "<failure type=\"timeout\"/></testcase>"
              "<testcase classname=\"root\" name=\"never\" time=\"0\">"
              "<skipped message=\"not run: &quot;a&quot; &lt;b>\"/></testcase>"
              "<testcase classname=\"benchmark::root\" name=\"bench_sum\" time=\"10.5\" />"
              "<testcase classname=\"m\" name=\"pi\" time=\"0\"><failure type=\"assert\"/>"
              "<system-out><![CDATA[<]]><![CDATA[?pi]]></system-out></testcase>"
              "<system-out/><system-err/></testsuite></testsuites>\n");
}

// Repeated runs: the first opens the document, each adds a suite numbered by its
// iteration, and closing ends the document after the last.
TEST(JunitReport, IterationsShareOneDocument) {
    RecordingSink out;
    JunitReport report(out);
    for (std::uint64_t iteration = 0; iteration < 3; ++iteration) {
        // Iterations are numbered from 1 here, yet the suites' id attributes run 0, 1, 2.
        ASSERT_TRUE(report.on_iteration_start({.index = iteration + 1, .total = 3}));
        RunState state = make_state(1, 0, 0);
        // Run start is called in every iteration, yet the declaration and <testsuites> appear only
        // once, at the front.
        ASSERT_TRUE(report.on_run_start(1, std::nullopt));
        // Only the second iteration fails, so only the suite with id 1 shows failures=1 and a
        // failure element.
        const TestOutcome outcome = iteration == 1 ? TestOutcome::failed() : TestOutcome::ok();
        ASSERT_TRUE(deliver(report, state, make_desc("x"), outcome, std::nullopt, ""));
        ASSERT_TRUE(report.on_run_finish(state));
    }
    // Each suite closes only its own element; the closing </testsuites> and the final newline come
    // after the last suite, once this call ends the iterations.
    ASSERT_TRUE(report.on_iterations_finish());
    const std::string suite_head = "<testsuite name=\"test\" package=\"test\" id=\"";
    EXPECT_EQ(out.text(), std::string(declaration) + "<testsuites>" + suite_head +
                              "0\" errors=\"0\" failures=\"0\" tests=\"1\" skipped=\"0\" >"
                              "<testcase classname=\"unknown\" name=\"x\" time=\"0\"/>"
                              "<system-out/><system-err/></testsuite>" +
                              suite_head +
                              "1\" errors=\"0\" failures=\"1\" tests=\"1\" skipped=\"0\" >"
                              "<testcase classname=\"unknown\" name=\"x\" time=\"0\">"
                              "<failure type=\"assert\"/></testcase>"
                              "<system-out/><system-err/></testsuite>" +
                              suite_head +
                              "2\" errors=\"0\" failures=\"0\" tests=\"1\" skipped=\"0\" >"
                              "<testcase classname=\"unknown\" name=\"x\" time=\"0\"/>"
                              "<system-out/><system-err/></testsuite></testsuites>\n");
}

// No run start is called and show_output stays false, so the passing case's output is dropped and
// its element self-closes.
TEST(JunitReport, PassingOutputIsWrittenOnlyWithShowOutput) {
    RecordingSink out;
    JunitReport report(out);
    RunState state = make_state(1, 0, 0);
    ASSERT_TRUE(deliver(report, state, make_desc("p"), TestOutcome::ok(), std::nullopt, "hi\n"));
    ASSERT_TRUE(report.on_run_finish(state));
    EXPECT_NE(out.text().find("<testcase classname=\"unknown\" name=\"p\" time=\"0\"/>"),
              std::string::npos)
        << out.text();
}

// The escape byte, the lone \xff, the \x01 and the encoded U+FFFF each become one U+FFFD
// replacement character. The newline in the name becomes &#xA;, and the quote, ampersand and
// less-than become entities.
TEST(JunitReport, HostileTextStaysWellFormed) {
    RecordingSink out;
    JunitReport report(out);
    RunState state = make_state(1, 0, 0);
    // The output literal becomes a std::string built from a C string, so it ends at the embedded
    // NUL and the report never sees that byte.
    ASSERT_TRUE(deliver(report, state, make_desc("\x1b[1m\xff\"&<\n", TestKind::unit),
                        TestOutcome::failed_with_message("\x01\xEF\xBF\xBF"), std::nullopt,
                        "\x1b[0m\n\x00"));
    ASSERT_TRUE(report.on_run_finish(state));
    EXPECT_NE(out.text().find("<testcase classname=\"root\" name=\"\xEF\xBF\xBD[1m\xEF\xBF\xBD"
                              "&quot;&amp;&lt;&#xA;\" time=\"0\"><failure message=\""
                              "\xEF\xBF\xBD\xEF\xBF\xBD\" type=\"assert\"/><system-out>"
                              "<![CDATA[\xEF\xBF\xBD[0m]]>&#xA;<![CDATA[]]></system-out>"),
              std::string::npos)
        << out.text();
}

// Each run finish writes a document from the results pending at that moment and then empties them,
// so the second finish writes a document without the case.
TEST(JunitReport, PendingResultsAreEmptiedByTheDocument) {
    RecordingSink out;
    JunitReport report(out);
    RunState state = make_state(1, 0, 0);
    ASSERT_TRUE(deliver(report, state, make_desc("once"), TestOutcome::ok(), std::nullopt, ""));
    ASSERT_TRUE(report.on_run_finish(state));
    ASSERT_TRUE(report.on_run_finish(state));
    ASSERT_EQ(out.writes().size(), 2u);
    EXPECT_NE(out.writes()[0].find("name=\"once\""), std::string::npos);
    EXPECT_EQ(out.writes()[1].find("name=\"once\""), std::string::npos);
}

TEST(JunitReport, ListingAndLongRunningNoticesWriteNothing) {
    // The sink gets a write limit of zero. With a limit of one, as in the write-error test, it
    // accepts one write and fails the next, so success from every call here shows none of these
    // notices writes anything.
    RecordingSink out(0);
    JunitReport report(out);
    EXPECT_TRUE(report.on_discovery_start());
    EXPECT_TRUE(report.on_test_discovered(grid_case(), "test"));
    EXPECT_TRUE(report.on_discovery_finish(ListingCounts{}));
    EXPECT_TRUE(report.on_test_start(grid_case()));
    EXPECT_TRUE(report.on_timeout(grid_case()));
}

TEST(JunitReport, TimingReport) {
    RecordingSink out;
    JunitReport report(out);
    // The merged-doctest timing is written at once as its own element, outside any suite and
    // without a run start.
    ASSERT_TRUE(report.on_merged_doctests_times(12.5, 0.25));
    EXPECT_EQ(out.text(), "<report total_time=\"12.5\" compilation_time=\"0.25\"></report>\n");
}

TEST(JunitReport, WriteErrorIsReturned) {
    // The sink accepts one write, so the declaration at run start succeeds and the document at
    // finish fails.
    RecordingSink out(1);
    JunitReport report(out);
    RunState state = make_state(1, 0, 0);
    ASSERT_TRUE(report.on_run_start(1, std::nullopt));
    ASSERT_TRUE(deliver(report, state, grid_case(), TestOutcome::ok(), std::nullopt, ""));
    const IoStatus finish = report.on_run_finish(state);
    ASSERT_FALSE(finish);
    // The sink's OS error code reaches the caller unchanged, and nothing of the failed write is
    // added to the text.
    EXPECT_EQ(finish.error().os_code(), 28);
    EXPECT_EQ(out.text(), declaration);
}

// A case that passed after failing gets a flakyFailure holding the failed attempt's message and
// output. A case that kept failing gets its final failure plus one rerunFailure per earlier
// attempt, with the last attempt's output at testcase level. No run start is called, so the text
// begins at <testsuites>.
TEST(JunitReport, RetriedCasesCarryFlakyAndRerunFailures) {
    RecordingSink out;
    JunitReport report(out);
    RunState state = make_state(3, 0, 0);
    ASSERT_TRUE(RetriedCases::deliver_both(report, state, "hidden",
                                           TestOutcome::failed_with_message("last")));
    // The slow case reuses the broken attempts with an empty final output, so its final failure is
    // a timeout and it has no testcase-level system-out.
    ASSERT_TRUE(deliver_retried(report, state, make_desc("slow"), RetriedCases::broken_outcome(),
                                "", RetriedCases::broken_attempts()));
    ASSERT_TRUE(report.on_run_finish(state));
    // The CDATA sections and attributes as every other element has them.
    EXPECT_EQ(out.text(),

              R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" )"
              R"(failures="2" tests="3" skipped="0" >)"
              R"(<testcase classname="unknown" name="flaky" time="0">)"
              R"(<flakyFailure message="boom" type="assert"><system-out><![CDATA[first]]>)"
              R"(&#xA;<![CDATA[]]></system-out></flakyFailure></testcase>)"
              R"(<testcase classname="unknown" name="broken" time="0">)"
              R"(<failure message="last" type="assert"/><rerunFailure type="assert"/>)"
              R"(<rerunFailure message="again &lt;&amp;>" type="assert"><system-out>)"
              R"(<![CDATA[second]]>&#xA;<![CDATA[]]></system-out></rerunFailure>)"
              R"(<system-out><![CDATA[third]]>&#xA;<![CDATA[]]></system-out></testcase>)"
              R"(<testcase classname="unknown" name="slow" time="0"><failure type="timeout"/>)"
              R"(<rerunFailure type="assert"/><rerunFailure message="again &lt;&amp;>" )"
              R"(type="assert"><system-out><![CDATA[second]]>&#xA;<![CDATA[]]></system-out>)"
              R"(</rerunFailure></testcase>)"
              "<system-out/><system-err/></testsuite></testsuites>\n");
}

}  // namespace
}  // namespace runner
