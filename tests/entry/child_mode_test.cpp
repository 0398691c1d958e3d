// A case in a process of its own, both sides in this program: the run's side starts
// this program again for the case, whose process runs it and sends its result back.
// What the case listed as its failures arrives whole; how the process ended, when it
// sent nothing, is told and listed by its kind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <runner/base/fatal_events.hpp>
#include <runner/entry/child_mode.hpp>
#include <runner/execution/assertions.hpp>
#include <runner/execution/process_case_starter.hpp>

namespace runner {
namespace {

// Only the name and a source position are set. The failure records carry the place of the check
// itself, as check.file == __FILE__ shows below.
TestCase make(std::string name, TestFn body) {
    TestCase test{TestDescriptor{}, TestBody::static_test(std::move(body))};
    test.desc.name = std::move(name);
    test.desc.source_file = "child.cpp";
    test.desc.start_line = 3;
    test.desc.start_col = 1;
    return test;
}

// Both sides use this one table. run_in_child finds a case in it by name, and main hands the same
// table to run_case_if_child so that the started process finds the same case. The function-local
// static builds it once per process.
const std::vector<TestCase>& cases() {
    static const std::vector<TestCase> all = {
        make("checks",
             [] {
                 // This info line is attached to every failure record that follows: check.info
                 // holds it, and the require text ends with it.
                 RUNNER_INFO("in the child");
                 // A failing CHECK_EQ is recorded and the body goes on, so the REQUIRE below also
                 // runs and two records arrive.
                 CHECK_EQ(1, 2, "first");
                 REQUIRE(1 > 2);
                 return TestFnResult{};
             }),
        make("exits",
             [] {
                 // Ends the case's process with status 3 before any result is sent.
                 std::exit(3);
                 return TestFnResult{};
             }),
        make("aborts",
             [] {
                 std::abort();
                 return TestFnResult{};
             }),
    };
    return all;
}

// Starts the named case through ProcessCaseStarter, waits up to two minutes for a result, then
// joins the started case into that result. An unknown name fails the calling test and returns an
// empty result.
CompletedTest run_in_child(const std::string& name) {
    const RunOptions options;
    const ExecutionSeams seams;
    ProcessCaseStarter starter(options, seams);
    for (const TestCase& test : cases())
        if (test.desc.name == name) {
            StartedCase started = starter.start(test, 9, 0, false, nullptr);
            CompletedTest result;
            EXPECT_TRUE(
                starter.receive_until(CaseStarter::Clock::now() + std::chrono::minutes(2), result));
            starter.join(std::move(started), result);
            return result;
        }
    ADD_FAILURE() << "no case " << name;
    return {};
}

TEST(ChildMode, TheCasesFailureRecordsTravelInItsResult) {
    const CompletedTest result = run_in_child("checks");
    ASSERT_EQ(result.failures.kept.size(), 2u) << result.output;
    const FailureRecord& check = result.failures.kept[0];
    const FailureRecord& require = result.failures.kept[1];
    EXPECT_EQ(check.kind, FailureRecord::Kind::check);
    EXPECT_EQ(std::tie(check.left, check.right, check.message), std::tie("1", "2", "first"));
    EXPECT_EQ(check.info, std::vector<std::string>{"in the child"});
    // The record's thread is the case's name.
    EXPECT_EQ(check.thread, "checks");
    EXPECT_EQ(check.file, __FILE__);
    // The outcome's message is the text of the first kept record.
    EXPECT_EQ(result.outcome.message(), check.text);
    EXPECT_EQ(require.kind, FailureRecord::Kind::require);
    EXPECT_EQ(require.expression, "1 > 2");
    EXPECT_EQ(require.text, "assertion failed: 1 > 2\n  left: 1\n right: 2\n  info: in the child");
    // Each kept record also shows in the captured output as a "panicked at file:line:col:" header
    // followed by its text.
    for (const FailureRecord& record : result.failures.kept) {
        const std::string header = "panicked at " + record.file + ":" +
                                   std::to_string(record.line) + ":" +
                                   std::to_string(record.column) + ":\n" + record.text + "\n";
        EXPECT_NE(result.output.find(header), std::string::npos) << result.output;
    }
}

// For an exit and for an abort, the outcome message and the one record's text are the same
// sentence, and the record's kind tells the two endings apart.
TEST(ChildMode, AnEndingWithoutAResultIsToldAndListedByItsKind) {
    const struct {
        const char* name;
        FailureRecord::Kind kind;
        std::string message;
    } rows[] = {
        {"exits", FailureRecord::Kind::exit,
         "the test's process exited with status 3 before the test finished"},
        {"aborts", FailureRecord::Kind::crash,
         "the test's process crashed with " + signal_description(SIGABRT)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CompletedTest result = run_in_child(row.name);
        EXPECT_EQ(result.outcome.message(), row.message);
        ASSERT_EQ(result.failures.kept.size(), 1u);
        EXPECT_EQ(result.failures.kept[0].kind, row.kind);
        EXPECT_EQ(result.failures.kept[0].text, row.message);
    }
}

}  // namespace
}  // namespace runner

// The case table given here must be the one run_in_child starts from, so that the started process
// can find the named case.
int main(int argc, char** argv) {
    // Started by a test above for one case: runs it and ends here.
    runner::run_case_if_child(runner::cases());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
