// The reporters a program adds: registered in one line, chosen on the command line as
// the built-in formats are, and made into the shown report and the records of a run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <runner/base/output_sink.hpp>
#include <runner/cli/command_line_context.hpp>
#include <runner/cli/help_text.hpp>
#include <runner/core/run_options.hpp>
#include <runner/entry/reporters.hpp>
#include <runner/entry/user_reporters.hpp>
#include <runner/formats/format_table.hpp>
#include "cli/fake_environment.hpp"

namespace runner {
namespace {

// Writes its name at the start of a run or a listing, so that a test sees which
// formatter a factory made and on which sink.
class NamedFormatter final : public ReportFormatter {
  public:
    NamedFormatter(OutputSink& out, std::string name) : out_(out), name_(std::move(name)) {}
    IoStatus on_run_start(std::uint64_t, std::optional<std::uint64_t>) override {
        return out_.write(name_ + " run\n");
    }
    IoStatus on_discovery_start() override { return out_.write(name_ + " listing\n"); }

  private:
    OutputSink& out_;
    std::string name_;
};

std::unique_ptr<ReportFormatter> tap_run(const FormatRequest& request) {
    return std::make_unique<NamedFormatter>(request.out, "tap");
}
std::unique_ptr<ReportFormatter> tap_listing(const FormatRequest& request) {
    return std::make_unique<NamedFormatter>(request.out, "tap");
}
IoResult<std::unique_ptr<ReportFormatter>> trail(const FormatRequest& request) {
    return std::unique_ptr<ReportFormatter>(std::make_unique<NamedFormatter>(request.out, "trail"));
}
IoResult<std::unique_ptr<ReportFormatter>> none(const FormatRequest&) {
    return std::unique_ptr<ReportFormatter>();
}
IoResult<std::unique_ptr<ReportFormatter>> refused(const FormatRequest&) {
    return IoError::from_kind(ErrorKind::PermissionDenied);
}

RUNNER_REPORT_FORMAT(
    tap_format, {.name = "tap", .summary = "Output TAP", .run = &tap_run, .listing = &tap_listing});
RUNNER_REPORT_RECORD(trail_record, {.run = &trail, .listing = &trail});

TEST(UserReporters, OneLineRegistersAFormatOrARecord) {
    const auto formats = registered_formats();
    const auto records = registered_records();
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0], &tap_format);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], &trail_record);
}

TEST(UserReporters, TheBuiltInFormatsComeFirstThenTheRegisteredThenTheAdded) {
    const ReportFormat added{.name = "added", .run = &tap_run};
    const ReportRecord added_record{.run = &none};
    const std::vector<const ReportFormat*> added_formats{&added};
    const std::vector<const ReportRecord*> added_records{&added_record};
    const Reporters reporters =
        gather_reporters(builtin_formats(), registered_formats(), added_formats,
                         registered_records(), added_records);
    std::vector<std::string_view> names;
    for (const ReportFormat* format : reporters.formats)
        names.push_back(format->name);
    EXPECT_EQ(names,
              (std::vector<std::string_view>{"pretty", "terse", "json", "junit", "tap", "added"}));
    EXPECT_EQ(reporters.records, (std::vector<const ReportRecord*>{&trail_record, &added_record}));
}

TEST(UserReporters, ATableThatCannotBeChosenFromIsRefused) {
    const ReportFormat second_json{.name = "json", .run = &tap_run};
    const ReportFormat no_run{.name = "idle"};
    struct Case {
        std::vector<const ReportFormat*> added;
        std::optional<std::string> error;
    };
    for (const Case& c : std::vector<Case>{
             {{}, std::nullopt},
             {{&tap_format}, std::nullopt},
             {{&second_json}, "error: two report formats are named `json`"},
             {{&tap_format, &tap_format}, "error: two report formats are named `tap`"},
             {{&no_run}, "error: the report format `idle` makes no formatter"},
         }) {
        std::vector<const ReportFormat*> table(builtin_formats().begin(), builtin_formats().end());
        table.insert(table.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(format_table_error(table), c.error);
    }
}

// The built-in formats, then tap and a gated format.
class UserFormatTable : public ::testing::Test {
  protected:
    const ReportFormat gated{
        .name = "annotations", .summary = "Output annotations", .gated = true, .run = &tap_run};
    std::vector<const ReportFormat*> table = [this] {
        std::vector<const ReportFormat*> all(builtin_formats().begin(), builtin_formats().end());
        all.push_back(&tap_format);
        all.push_back(&gated);
        return all;
    }();

    CommandLineOutcome parse(std::vector<std::string> args,
                             testing::FakeEnvironment::Values env = {}) {
        args.insert(args.begin(), "prog");
        testing::FakeEnvironment environment(std::move(env));
        StringSink out, err;
        return parse_command_line(args, {environment.lookup(), out, err, table});
    }
};

TEST_F(UserFormatTable, TheCommandLineChoosesAUserFormatByName) {
    const CommandLineOutcome tap = parse({"--format=tap"});
    ASSERT_EQ(tap.kind, CommandLineOutcome::Kind::run_requested) << tap.message;
    EXPECT_EQ(tap.options.format, &tap_format);
    EXPECT_EQ(parse({}).options.format, builtin_formats().front());
    EXPECT_EQ(parse({"-q"}).options.format->name, "terse");

    const CommandLineOutcome unknown = parse({"--format=TAP"});
    EXPECT_EQ(unknown.message,
              "argument for --format must be pretty, terse, json, junit, tap or annotations "
              "(was TAP)");
    const std::string channel = "the unstable channel (set RUNNER_TEST_UNSTABLE_FEATURES)";
    EXPECT_EQ(
        parse({"--format", "annotations"}).message,
        "The \"annotations\" format is only accepted on " + channel + " with -Z unstable-options");
    EXPECT_EQ(parse({"-Z", "unstable-options", "--format", "annotations"},
                    {{"RUNNER_TEST_UNSTABLE_FEATURES", ""}})
                  .options.format,
              &gated);
}

TEST_F(UserFormatTable, TheHelpOffersEveryFormat) {
    const std::string help = help_text("prog", table);
    const std::string block =
        "        --format pretty|terse|json|junit|tap|annotations\n"
        "                        Configure formatting of output:\n"
        "                        pretty = Print verbose output;\n"
        "                        terse = Display one character per test;\n"
        "                        json = Output a json document;\n"
        "                        junit = Output a JUnit document;\n"
        "                        tap = Output TAP;\n"
        "                        annotations = Output annotations\n";
    EXPECT_NE(help.find(block), std::string::npos) << help;
    // The built-in table alone gives the help that the golden file holds.
    EXPECT_EQ(help_text("prog", builtin_formats()), help_text("prog"));
}

// A run's or a listing's formatters, made on two sinks and started.
struct Made {
    std::string shown;
    std::string records;
};

Made make_and_start(const ReportFormat& format, std::span<const ReportRecord* const> records,
                    bool listing) {
    RunOptions options;
    options.format = &format;
    StringSink shown_out, record_out;
    const std::unique_ptr<ReportFormatter> shown =
        make_shown(builtin_formats(), {shown_out, options}, listing);
    auto made = make_records(records, {record_out, options}, listing);
    EXPECT_TRUE(made);
    for (ReportFormatter* each : {shown.get()}) {
        EXPECT_TRUE(listing ? each->on_discovery_start() : each->on_run_start(1, std::nullopt));
    }
    for (const std::unique_ptr<ReportFormatter>& record : made.value())
        EXPECT_TRUE(listing ? record->on_discovery_start() : record->on_run_start(1, std::nullopt));
    return {shown_out.text(), record_out.text()};
}

TEST(UserReporterDispatch, TheChosenFormatIsShownAndEachRecordFedBesideIt) {
    const ReportRecord quiet{.run = &none, .listing = &none};
    const ReportRecord run_only{.run = &trail};
    const std::vector<const ReportRecord*> records{&trail_record, &quiet, &run_only};

    const Made run = make_and_start(tap_format, records, false);
    EXPECT_EQ(run.shown, "tap run\n");
    EXPECT_EQ(run.records, "trail run\ntrail run\n");

    const Made listing = make_and_start(tap_format, records, true);
    EXPECT_EQ(listing.shown, "tap listing\n");
    EXPECT_EQ(listing.records, "trail listing\n");
}

TEST(UserReporterDispatch, AFormatWithoutAListingListsAsTheDefaultFormat) {
    const ReportFormat run_only{.name = "run-only", .run = &tap_run};
    RunOptions options;
    options.format = &run_only;
    StringSink out;
    const std::unique_ptr<ReportFormatter> shown =
        make_shown(builtin_formats(), {out, options}, true);
    ListingCounts counts;
    counts.tests = 2;
    ASSERT_TRUE(shown->on_discovery_finish(counts));
    EXPECT_EQ(out.text(), "\n2 tests, 0 benchmarks\n");
}

TEST(UserReporterDispatch, ARecordThatCannotBeMadeGivesItsErrorAndNoRecords) {
    const ReportRecord broken{.run = &refused};
    const std::vector<const ReportRecord*> records{&trail_record, &broken, &trail_record};
    RunOptions options;
    options.format = builtin_formats().front();
    StringSink out;
    const auto made = make_records(records, {out, options}, false);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind(), ErrorKind::PermissionDenied);
}

}  // namespace
}  // namespace runner
