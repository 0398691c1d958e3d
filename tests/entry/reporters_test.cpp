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

// Writes its name at the start of a run or a listing, and the format the settings
// name, so that a test sees which reporter a factory made, on which sink and with
// which settings.
class NamedReporter final : public Reporter {
  public:
    // Keeps a reference to the request's sink, so that sink must outlive the reporter.
    NamedReporter(const ReporterRequest& request, std::string name)
        : out_(request.out), name_(std::move(name)) {}
    // Writes its name and the format named in the settings; make_and_start later reads these lines
    // back.
    IoStatus on_run_start(const RunStarted& event) override {
        return out_.write(name_ + " run under " + std::string(event.settings.format) + "\n");
    }
    IoStatus on_listing_start(const ListingStarted&) override {
        return out_.write(name_ + " listing\n");
    }

  private:
    OutputSink& out_;
    std::string name_;
};

// The same reporter serves runs and listings. The two factories exist so that a test can tell
// which one was called.
std::unique_ptr<Reporter> tap_run(const ReporterRequest& request) {
    return std::make_unique<NamedReporter>(request, "tap");
}
std::unique_ptr<Reporter> tap_listing(const ReporterRequest& request) {
    return std::make_unique<NamedReporter>(request, "tap");
}
// A record factory returns an IoResult, so making a record can fail. none succeeds with a null
// reporter, and refused fails with PermissionDenied.
IoResult<std::unique_ptr<Reporter>> trail(const ReporterRequest& request) {
    return std::unique_ptr<Reporter>(std::make_unique<NamedReporter>(request, "trail"));
}
IoResult<std::unique_ptr<Reporter>> none(const ReporterRequest&) {
    return std::unique_ptr<Reporter>();
}
IoResult<std::unique_ptr<Reporter>> refused(const ReporterRequest&) {
    return IoError::from_kind(ErrorKind::PermissionDenied);
}

// The built-in formats, then the given ones.
Reporters with(std::vector<const ReporterFormat*> added) {
    // Passes no registered formats and no records, so a table made here holds only the built-ins
    // and the added formats.
    return gather_reporters(builtin_formats(), {}, added, {}, {});
}

// Each macro adds an entry to the list that registered_formats or registered_records returns. The
// next test expects exactly these two entries.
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

// Formats come in the order built-ins, registered, added. Built-ins carry a null reporter, and
// user formats point back to their ReporterFormat. Records hold the registered one and then the
// added one, and no built-in record exists.
TEST(UserReporters, TheBuiltInFormatsComeFirstThenTheRegisteredThenTheAdded) {
    const ReporterFormat added{.name = "added", .run = &tap_run};
    const ReporterRecord added_record{.run = &none};
    const std::vector<const ReporterFormat*> added_formats{&added};
    const std::vector<const ReporterRecord*> added_records{&added_record};
    const Reporters reporters =
        gather_reporters(builtin_formats(), registered_formats(), added_formats,
                         registered_records(), added_records);
    std::vector<std::string_view> names;
    std::vector<const ReporterFormat*> own;
    for (const ReportFormat* format : reporters.formats) {
        names.push_back(format->name);
        own.push_back(format->reporter);
    }
    EXPECT_EQ(names,
              (std::vector<std::string_view>{"pretty", "terse", "json", "junit", "tap", "added"}));
    EXPECT_EQ(own, (std::vector<const ReporterFormat*>{nullptr, nullptr, nullptr, nullptr,
                                                       &tap_format, &added}));
    EXPECT_EQ(reporters.records,
              (std::vector<const ReporterRecord*>{&trail_record, &added_record}));
}

// format_table_error refuses a name already taken, whether by a built-in ("json") or by the same
// format added twice, and refuses a format with no run factory.
TEST(UserReporters, ATableThatCannotBeChosenFromIsRefused) {
    const ReporterFormat second_json{.name = "json", .run = &tap_run};
    const ReporterFormat no_run{.name = "idle"};
    struct Case {
        std::vector<const ReporterFormat*> added;
        std::optional<std::string> error;
    };
    for (const Case& c : std::vector<Case>{
             {{}, std::nullopt},
             {{&tap_format}, std::nullopt},
             {{&second_json}, "error: two report formats are named `json`"},
             {{&tap_format, &tap_format}, "error: two report formats are named `tap`"},
             {{&no_run}, "error: the report format `idle` makes no formatter"},
         }) {
        EXPECT_EQ(format_table_error(with(c.added).formats), c.error);
    }
}

// The built-in formats, then tap and a gated format.
class UserFormatTable : public ::testing::Test {
  protected:
    // A gated format is accepted only with -Z unstable-options and the unstable-features variable
    // set in the environment.
    const ReporterFormat gated{
        .name = "annotations", .summary = "Output annotations", .gated = true, .run = &tap_run};
    const Reporters reporters = with({&tap_format, &gated});
    FormatTable table = reporters.formats;

    // Prepends a program name and parses against the fake environment and this fixture's table.
    // Anything written to the sinks is dropped, and only the outcome is returned.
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
    EXPECT_EQ(tap.options.format->reporter, &tap_format);
    // Without --format the first built-in is chosen, and -q chooses terse.
    EXPECT_EQ(parse({}).options.format, builtin_formats().front());
    EXPECT_EQ(parse({"-q"}).options.format->name, "terse");

    // Format names are matched case-sensitively. The error lists every name in table order, user
    // formats included.
    const CommandLineOutcome unknown = parse({"--format=TAP"});
    EXPECT_EQ(unknown.message,
              "argument for --format must be pretty, terse, json, junit, tap or annotations "
              "(was TAP)");
    const std::string channel = "the unstable channel (set RUNNER_TEST_UNSTABLE_FEATURES)";
    EXPECT_EQ(
        parse({"--format", "annotations"}).message,
        "The \"annotations\" format is only accepted on " + channel + " with -Z unstable-options");
    // Setting the variable, even to an empty string, together with -Z unstable-options lets the
    // gated format be chosen.
    EXPECT_EQ(parse({"-Z", "unstable-options", "--format", "annotations"},
                    {{"RUNNER_TEST_UNSTABLE_FEATURES", ""}})
                  .options.format->reporter,
              &gated);
}

TEST_F(UserFormatTable, TheHelpOffersEveryFormat) {
    // The help text lists every format with its summary, in table order.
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

// Makes the shown formatter for format, plus one formatter per record that yields a reporter, then
// starts each of them as a run (one case, no filter count) or as a listing. Returns what each sink
// received.
Made make_and_start(const ReportFormat& format, std::span<const ReporterRecord* const> records,
                    bool listing) {
    RunOptions options;
    options.format = &format;
    const ReportSettings settings{.format = format.name};
    StringSink shown_out, record_out;
    const std::unique_ptr<ReportFormatter> shown =
        make_shown(builtin_formats(), {shown_out, options}, settings, listing);
    auto made = make_records(records, {record_out, options}, settings, listing);
    EXPECT_TRUE(made);
    for (ReportFormatter* each : {shown.get()}) {
        EXPECT_TRUE(listing ? each->on_discovery_start() : each->on_run_start(1, std::nullopt));
    }
    for (const std::unique_ptr<ReportFormatter>& record : made.value())
        EXPECT_TRUE(listing ? record->on_discovery_start() : record->on_run_start(1, std::nullopt));
    return {shown_out.text(), record_out.text()};
}

// trail_record writes for runs and for listings, quiet makes no reporter, and run_only makes a
// trail reporter only for runs. So a run gets two record lines and a listing gets one.
TEST(UserReporterDispatch, TheChosenFormatIsShownAndEachRecordFedBesideIt) {
    const ReporterRecord quiet{.run = &none, .listing = &none};
    const ReporterRecord run_only{.run = &trail};
    const std::vector<const ReporterRecord*> records{&trail_record, &quiet, &run_only};
    const Reporters reporters = with({&tap_format});
    const ReportFormat& tap = *reporters.formats.back();

    const Made run = make_and_start(tap, records, false);
    EXPECT_EQ(run.shown, "tap run under tap\n");
    EXPECT_EQ(run.records, "trail run under tap\ntrail run under tap\n");

    const Made listing = make_and_start(tap, records, true);
    EXPECT_EQ(listing.shown, "tap listing\n");
    EXPECT_EQ(listing.records, "trail listing\n");
}

// A format without a listing factory lists through the default format. Here that gives a blank
// line and then the counts, 2 tests and 0 benchmarks.
TEST(UserReporterDispatch, AFormatWithoutAListingListsAsTheDefaultFormat) {
    const ReporterFormat run_only{.name = "run-only", .run = &tap_run};
    const Reporters reporters = with({&run_only});
    RunOptions options;
    options.format = reporters.formats.back();
    StringSink out;
    const ReportSettings settings;  // kept by the formatter
    const std::unique_ptr<ReportFormatter> shown =
        make_shown(builtin_formats(), {out, options}, settings, true);
    ListingCounts counts;
    counts.tests = 2;
    ASSERT_TRUE(shown->on_discovery_finish(counts));
    EXPECT_EQ(out.text(), "\n2 tests, 0 benchmarks\n");
}

// When a factory returns a null reporter, make_shown gives a null formatter, for a run and for a
// listing alike.
TEST(UserReporterDispatch, AFormatWhoseFactoryMakesNoReporterShowsNothing) {
    const ReporterFormat empty{
        .name = "empty",
        .run = [](const ReporterRequest&) { return std::unique_ptr<Reporter>(); },
        .listing = [](const ReporterRequest&) { return std::unique_ptr<Reporter>(); }};
    const Reporters reporters = with({&empty});
    RunOptions options;
    options.format = reporters.formats.back();
    StringSink out;
    const ReportSettings settings;
    for (const bool listing : {false, true})
        EXPECT_EQ(make_shown(builtin_formats(), {out, options}, settings, listing), nullptr);
}

// One failing record fails the whole make_records call with that record's error kind. The working
// trail records around it are not returned.
TEST(UserReporterDispatch, ARecordThatCannotBeMadeGivesItsErrorAndNoRecords) {
    const ReporterRecord broken{.run = &refused};
    const std::vector<const ReporterRecord*> records{&trail_record, &broken, &trail_record};
    RunOptions options;
    options.format = builtin_formats().front();
    StringSink out;
    const auto made = make_records(records, {out, options}, ReportSettings{}, false);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind(), ErrorKind::PermissionDenied);
}

}  // namespace
}  // namespace runner
