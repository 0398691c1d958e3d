// The log file and its lines.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <runner/base/log_file.hpp>
#include <runner/core/report_fanout.hpp>
#include <runner/core/text_forms.hpp>
#include <runner/reports/log_lines.hpp>
#include <runner/reports/log_report.hpp>
#include "report_fixture.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;
using namespace runner::testing;

TEST(LogLines, ResultLinePerOutcome) {
    struct LineCase {
        TestOutcome outcome;
        std::optional<std::string> ignore_message;
        std::optional<std::chrono::nanoseconds> exec_time;
        std::string expected;
    };
    const LineCase cases[] = {
        {TestOutcome::ok(), {}, {}, "ok case\n"},
        {TestOutcome::ok(), {}, 3ms, "ok case <0.003s>\n"},
        {TestOutcome::ok(), {}, 250ms, "ok case <0.250s>\n"},
        {TestOutcome::failed(), {}, {}, "failed case\n"},
        {TestOutcome::failed_with_message("two\nlines"), {}, {}, "failed: two\nlines case\n"},
        {TestOutcome::ignored(), {}, {}, "ignored case\n"},
        {TestOutcome::ignored(), "not now", {}, "ignored: not now case\n"},
        {TestOutcome::time_limit_exceeded(),
         {},
         1s + 2ms,
         "failed (time limit exceeded) case <1.002s>\n"},
    };
    for (const auto& c : cases) {
        TestDescriptor desc = make_desc("case");
        desc.ignore_message = c.ignore_message;
        EXPECT_EQ(result_log_line(desc, c.outcome, c.exec_time), c.expected);
    }
}

TEST(LogLines, BenchLineCarriesTheConsoleFigures) {
    const BenchSamples samples{
        .median = 1005.3, .min = 1000, .max = 1010, .sum = 0, .mb_per_second = 3};
    EXPECT_EQ(result_log_line(make_desc("b"), TestOutcome::bench(samples), std::nullopt),
              bench_figures(samples) + " b\n");
}

TEST(LogLines, NamesAreWrittenUnchanged) {
    const TestDescriptor desc = make_desc("we\"ird\x1b\xff name");
    EXPECT_EQ(result_log_line(desc, TestOutcome::ok(), std::nullopt), "ok we\"ird\x1b\xff name\n");
    EXPECT_EQ(listing_log_line(desc, "benchmark"), "benchmark we\"ird\x1b\xff name\n");
    EXPECT_EQ(listing_log_line(grid_case(), "test"),
              "test dashboard_layout_grid_baseline_defines_three_column_shell\n");
}

// The whole content of a file, read as bytes.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("reports_log_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static std::string read(const std::filesystem::path& path) { return file_text(path); }

    std::filesystem::path dir_;
};

TEST_F(LogFileTest, CreatesWritesAndTruncates) {
    const auto path = dir_ / "run.log";
    {
        std::ofstream(path) << "an older and longer content\n";
        IoResult<LogFile> file = LogFile::create(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(read(path), "");
        ASSERT_TRUE(file.value().write("ok a\n"));
        LogFile moved = std::move(file.value());
        ASSERT_TRUE(moved.write("ok b\n"));
        EXPECT_EQ(read(path), "ok a\nok b\n");
    }
    EXPECT_EQ(read(path), "ok a\nok b\n");
}

TEST_F(LogFileTest, NewFileGetsModeFromUmask) {
    const mode_t old = ::umask(022);
    const IoResult<LogFile> file = LogFile::create(dir_ / "new.log");
    ::umask(old);
    ASSERT_TRUE(file);
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / "new.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(LogFileTest, MissingDirectoryIsAnOsError) {
    const IoResult<LogFile> file = LogFile::create(dir_ / "missing" / "run.log");
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().debug(),
              "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }");
}

TEST_F(LogFileTest, DirectoryInPlaceOfFileIsAnOsError) {
    const IoResult<LogFile> file = LogFile::create(dir_);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind(), ErrorKind::IsADirectory);
}

// Reads the log whenever the shown report gets an event, to see what was recorded by then.
class LogPeekingReport final : public ReportFormatter {
  public:
    explicit LogPeekingReport(std::filesystem::path log) : log_(std::move(log)) {}
    IoStatus on_test_discovered(const TestDescriptor& desc, std::string_view) override {
        seen.push_back(desc.name + ": " + file_text(log_));
        return {};
    }
    IoStatus on_result(const TestDescriptor& desc, const TestOutcome&,
                       std::optional<std::chrono::nanoseconds>, std::string_view,
                       const RunState&) override {
        seen.push_back(desc.name + ": " + file_text(log_));
        return {};
    }
    std::vector<std::string> seen;

  private:
    std::filesystem::path log_;
};

// A result is in the log before the report shows it; a listed case is shown first.
TEST_F(LogFileTest, LogReportRecordsBesideTheShownReport) {
    const auto path = dir_ / "fanout.log";
    IoResult<std::unique_ptr<LogReport>> log = LogReport::create(path);
    ASSERT_TRUE(log);
    LogPeekingReport shown(path);
    ReportFanout fanout(shown, {log.value().get()});
    RunState state;
    ASSERT_TRUE(fanout.on_test_discovered(make_desc("listed"), "test"));
    ASSERT_TRUE(fanout.on_result(make_desc("ran"), TestOutcome::ok(), std::nullopt, "", state));
    EXPECT_EQ(shown.seen, (std::vector<std::string>{"listed: ", "ran: test listed\nok ran\n"}));
    const IoResult<bool> finish = fanout.on_run_finish(state);
    ASSERT_TRUE(finish);
    EXPECT_TRUE(finish.value());
    EXPECT_EQ(read(path), "test listed\nok ran\n");
}

TEST_F(LogFileTest, LogReportThatCannotBeCreatedIsAnOsError) {
    const IoResult<std::unique_ptr<LogReport>> log = LogReport::create(dir_ / "missing" / "x.log");
    ASSERT_FALSE(log);
    EXPECT_EQ(log.error().kind(), ErrorKind::NotFound);
}

}  // namespace
}  // namespace runner
