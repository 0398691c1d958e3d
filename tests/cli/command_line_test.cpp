// What parse_command_line writes and returns around the run options: help, the
// log-file warning.
#include <runner/cli/command_line.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <runner/cli/help_text.hpp>
#include "cli/panic_message.hpp"
#include "cli/parse_fixture.hpp"

namespace runner {
namespace {

using testing::FakeEnvironment;
using testing::panic_message;
using testing::parse;
using Args = std::vector<std::string>;
using Kind = CommandLineOutcome::Kind;

// A sink whose every write fails with EPIPE, so the tests can see how parse_command_line handles
// an output or error stream that cannot be written.
class FailingSink final : public OutputSink {
  public:
    IoStatus write(std::string_view) override { return IoError::from_os(EPIPE); }
};

// Help is recognised in several forms: the short and long options, "--h", bundled inside "-hq",
// and anywhere among other options, before or after them.
TEST(ParseCommandLine, HelpIsWrittenToStandardOutputInsteadOfRunning) {
    const Args cases[] = {{"-h"},
                          {"--help"},
                          {"--h"},
                          {"-hq"},
                          {"--help", "--color=tty"},
                          {"--include-ignored", "--ignored", "-h", "--test-threads=0"},
                          {"--format=json", "--help"}};
    for (const auto& args : cases) {
        // Each failure is labelled with the case's last argument; two cases end in "--help", so
        // for those the trace alone does not say which case failed.
        SCOPED_TRACE(args.back());
        // An invalid setting does not matter: nothing is read for help.
        const auto parsed =
            parse(args, {{"RUNNER_TEST_THREADS", "0"}, {"RUNNER_TEST_TIME_UNIT", "x"}});
        EXPECT_EQ(parsed.outcome.kind, Kind::help_shown);
        // The expected text uses "prog" because the parse fixture always puts that program name in
        // front of the arguments.
        EXPECT_EQ(parsed.out, help_text("prog"));
        EXPECT_EQ(parsed.err, "");
        EXPECT_FALSE(parsed.outcome.help_write_error.has_value());
        // An empty record of reads shows that the lookup is never called at all, not merely that
        // the bad values are tolerated.
        EXPECT_TRUE(parsed.reads.empty());
    }
}

// A failed help write still gives help_shown, and the OS error is carried in the outcome's
// help_write_error.
TEST(ParseCommandLine, HelpWriteFailureIsReturned) {
    // This calls parse_command_line directly, with "prog" given explicitly, because the fixture
    // always writes to in-memory string sinks.
    const std::vector<std::string> args{"prog", "--help"};
    FakeEnvironment env;
    FailingSink out;
    StringSink err;
    const auto outcome = parse_command_line(args, CommandLineContext{env.lookup(), out, err});
    EXPECT_EQ(outcome.kind, Kind::help_shown);
    // ASSERT stops the test before the empty optional would be dereferenced.
    ASSERT_TRUE(outcome.help_write_error.has_value());
    EXPECT_EQ(outcome.help_write_error->os_code(), EPIPE);
}

// A list without even a program name is accepted as a run with no filters instead of being
// refused.
TEST(ParseCommandLine, EmptyArgumentListIsADefaultRun) {
    FakeEnvironment env;
    StringSink out;
    StringSink err;
    const auto outcome = parse_command_line({}, CommandLineContext{env.lookup(), out, err});
    EXPECT_EQ(outcome.kind, Kind::run_requested);
    EXPECT_TRUE(outcome.options.filters.empty());
}

TEST(ParseCommandLine, LogFileWarningComesLastWithoutLineBreak) {
    const auto accepted = parse({"--logfile", "--list"});
    EXPECT_EQ(accepted.outcome.kind, Kind::run_requested);
    EXPECT_EQ(accepted.err, "warning: `--logfile` is deprecated");
    EXPECT_EQ(accepted.out, "");

    // A refusal found after the log-file option leaves no warning behind.
    const auto refused = parse({"--logfile", "log.txt", "--format=x"});
    // On refusal nothing at all is left in err, not even text about the bad "--format" value.
    EXPECT_EQ(refused.outcome.kind, Kind::refused);
    EXPECT_EQ(refused.err, "");
}

// The warning write to the failing error stream is ignored: the run is still requested and keeps
// the log path given with "=".
TEST(ParseCommandLine, LogFileWarningWriteFailureDoesNotStopTheRun) {
    const std::vector<std::string> args{"prog", "--logfile=x.log"};
    FakeEnvironment env;
    StringSink out;
    FailingSink err;
    const auto outcome = parse_command_line(args, CommandLineContext{env.lookup(), out, err});
    EXPECT_EQ(outcome.kind, Kind::run_requested);
    ASSERT_TRUE(outcome.options.log_file.has_value());
    EXPECT_EQ(outcome.options.log_file->string(), "x.log");
}

}  // namespace
}  // namespace runner
