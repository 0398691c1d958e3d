// The built-in formats as the table has them: what the command line reads from each
// row (its name, the gate, standard output, -q) and what its factories make, seen
// through the bytes a run and a listing begin with.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <runner/base/output_sink.hpp>
#include <runner/core/run_options.hpp>
#include <runner/formats/format_table.hpp>

namespace runner {
namespace {

struct Row {
    std::string_view name;
    bool gated;
    bool owns_standard_output;
    bool quiet;
    std::string_view run_start;      // of a run of two cases
    std::string_view listing_start;  // of a listing
};

const Row rows[] = {
    {"pretty", false, false, false, "\nrunning 2 tests\n", ""},
    {"terse", false, false, true, "\nrunning 2 tests\n", ""},
    {"json", true, true, false,
     "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 2 }\n",
     "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"},
    // A listing in JUnit is listed as the pretty format lists.
    {"junit", true, true, false, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", ""},
};

const ReportFormat* find(std::string_view name) {
    for (const ReportFormat* format : builtin_formats())
        if (format->name == name)
            return format;
    return nullptr;
}

TEST(FormatTable, HoldsEachBuiltInFormatOnceThePrettyOneFirst) {
    std::set<std::string_view> names;
    for (const ReportFormat* format : builtin_formats()) {
        EXPECT_TRUE(names.insert(format->name).second) << format->name;
        EXPECT_NE(format->run, nullptr) << format->name;
        EXPECT_FALSE(format->summary.empty()) << format->name;
    }
    EXPECT_EQ(names.size(), std::size(rows));
    ASSERT_FALSE(builtin_formats().empty());
    EXPECT_EQ(builtin_formats().front()->name, "pretty");
}

TEST(FormatTable, EachRowSaysHowTheCommandLineTreatsItAndWhatItMakes) {
    RunOptions options;
    options.color = ColorChoice::never;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        const ReportFormat* format = find(row.name);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->gated, row.gated);
        EXPECT_EQ(format->owns_standard_output, row.owns_standard_output);
        EXPECT_EQ(format->quiet, row.quiet);

        StringSink run_out;
        const std::unique_ptr<ReportFormatter> run = format->run({run_out, options});
        ASSERT_NE(run, nullptr);
        ASSERT_TRUE(run->on_run_start(2, std::nullopt).ok());
        EXPECT_EQ(run_out.text(), row.run_start);

        StringSink listing_out;
        const FormatFactory listing =
            format->listing != nullptr ? format->listing : builtin_formats().front()->listing;
        const std::unique_ptr<ReportFormatter> lister = listing({listing_out, options});
        ASSERT_NE(lister, nullptr);
        ASSERT_TRUE(lister->on_discovery_start().ok());
        EXPECT_EQ(listing_out.text(), row.listing_start);
    }
}

}  // namespace
}  // namespace runner
