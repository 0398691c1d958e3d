// Self-registered cases: what each declaration records, the body policies, and the
// order of the table across the two files of this executable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <runner/core/case_registry.hpp>
#include "support/source_lines.hpp"

#include "core/case_registry_cases.hpp"

namespace registry_test {

// The cases of this file, declared in an order that is not name order.
constexpr std::uint64_t plain_line = __LINE__ + 1;
// plain_line was set to __LINE__ + 1, so it holds this macro's line; the first test compares
// start_line with it.
RUNNER_TEST(plain_case) {}

// clang-format off
constexpr std::uint64_t indented_line = __LINE__ + 1;
    // The four leading spaces move the name from column 13 to 17. Formatting is switched off
    // around this line so the indentation stays.
    RUNNER_TEST(indented_case) {}
// clang-format on

constexpr std::uint64_t ignored_line = __LINE__ + 1;
// ignored_line names this line, and the second ignored case is expected on ignored_line + 1.
RUNNER_TEST_IGNORED(ignored_without_message) {}
RUNNER_TEST_IGNORED(ignored_with_message, "needs a display") {}

// One case expects any panic and the next expects one whose message has "out of range";
// ShouldPanicCases checks both.
RUNNER_TEST_SHOULD_PANIC(panics_with_anything) {}
RUNNER_TEST_SHOULD_PANIC(panics_with_text, "out of range") {}

// A program's own short form: doctest cases whose bodies return a status.
#define STATUS_OF(name) \
    RUNNER_CASE(STATUS_OF, name, ::registry_test::StatusBody, {.kind = ::runner::TestKind::doctest})
// STATUS_OF hands its own name to RUNNER_CASE as the first argument. The expected column is 11,
// one past "STATUS_OF(", so the column follows the spelling actually written at the site.
constexpr std::uint64_t status_line = __LINE__ + 1;
STATUS_OF(status_zero) {
    return 0;
}
// StatusBody turns this nonzero return into the failure text "status 3".
STATUS_OF(status_three) {
    return 3;
}

}  // namespace registry_test

// The prefix that SettingsPrefix expects declared_settings_prefix to return.
RUNNER_SETTINGS_PREFIX("REGISTRY_TEST_");

namespace {

// These are the paths the descriptors are expected to hold as source_file.
constexpr const char* this_file = "tests/core/case_registry_test.cpp";
constexpr const char* other_file = "tests/core/case_registry_cases.cpp";

// Searches the whole table by name. A missing name throws, so the test fails naming the case
// instead of dereferencing end().
const runner::TestCase& registered(const std::string& name) {
    const auto cases = runner::registered_cases();
    const auto found = std::find_if(cases.begin(), cases.end(), [&](const runner::TestCase& test) {
        return test.desc.name == name;
    });
    if (found == cases.end())
        throw std::runtime_error("not registered: " + name);
    return *found;
}

// Flattens cases to names, so an order check is a single vector comparison.
std::vector<std::string> names_of(std::span<const runner::TestCase> cases) {
    std::vector<std::string> names;
    for (const runner::TestCase& test : cases)
        names.push_back(test.desc.name);
    return names;
}

using runner::testing::source_lines;

TEST(CaseRegistry, RecordsNameFileLineAndTheColumnsOfTheName) {
    const runner::TestDescriptor& plain = registered("plain_case").desc;
    EXPECT_EQ(plain.source_file, this_file);
    EXPECT_EQ(plain.start_line, registry_test::plain_line);
    EXPECT_EQ(plain.end_line, registry_test::plain_line);
    // Columns are 1-based and end_col is exclusive. "plain_case" has 10 characters, so it runs
    // from 13 to 23, where 23 is the closing parenthesis.
    EXPECT_EQ(plain.start_col, 13u);  // after "RUNNER_TEST("
    EXPECT_EQ(plain.end_col, 13u + plain.name.size());
    EXPECT_EQ(plain.kind, runner::TestKind::unit);
    EXPECT_FALSE(plain.ignore);
    EXPECT_FALSE(plain.ignore_message.has_value());
    EXPECT_EQ(plain.panic_expectation, runner::PanicExpectation::not_expected());
    EXPECT_FALSE(plain.compile_fail);
    EXPECT_FALSE(plain.no_run);

    const runner::TestDescriptor& indented = registered("indented_case").desc;
    EXPECT_EQ(indented.start_line, registry_test::indented_line);
    // 4 spaces plus the 12 characters of "RUNNER_TEST(" put the name at column 17.
    EXPECT_EQ(indented.start_col, 17u);
    EXPECT_EQ(indented.end_col, 17u + indented.name.size());

    const runner::TestDescriptor& status = registered("status_zero").desc;
    EXPECT_EQ(status.start_line, registry_test::status_line);
    EXPECT_EQ(status.start_col, 11u);  // after "STATUS_OF(", a spelling of its own length
    EXPECT_EQ(status.kind, runner::TestKind::doctest);
}

// Every span in either file holds its name in the source.
TEST(CaseRegistry, SpansPointAtTheNamesInTheSource) {
    for (const runner::TestCase& test : runner::registered_cases()) {
        const runner::TestDescriptor& d = test.desc;
        const auto lines = source_lines(d.source_file);
        // Stops before indexing past the file when a recorded line exceeds its length.
        ASSERT_GE(lines.size(), d.start_line) << d.name;
        // Lines are indexed from 0 and columns from 1, hence both minus ones. For plain_case this
        // is substr(12, 10) of its line.
        EXPECT_EQ(lines[d.start_line - 1].substr(d.start_col - 1, d.end_col - d.start_col), d.name);
        EXPECT_EQ(d.end_line, d.start_line);
    }
}

TEST(CaseRegistry, IgnoredCasesWithAndWithoutMessage) {
    const runner::TestDescriptor& bare = registered("ignored_without_message").desc;
    EXPECT_TRUE(bare.ignore);
    EXPECT_FALSE(bare.ignore_message.has_value());
    EXPECT_EQ(bare.start_line, registry_test::ignored_line);
    // "RUNNER_TEST_IGNORED(" has 20 characters, so the name starts at 21.
    EXPECT_EQ(bare.start_col, 21u);  // after "RUNNER_TEST_IGNORED("
    EXPECT_EQ(bare.kind, runner::TestKind::unit);

    const runner::TestDescriptor& with = registered("ignored_with_message").desc;
    EXPECT_TRUE(with.ignore);
    EXPECT_EQ(with.ignore_message, "needs a display");
    EXPECT_EQ(with.start_line, registry_test::ignored_line + 1);
}

TEST(CaseRegistry, ShouldPanicCases) {
    const runner::TestDescriptor& any = registered("panics_with_anything").desc;
    EXPECT_EQ(any.panic_expectation, runner::PanicExpectation::expected());
    // "RUNNER_TEST_SHOULD_PANIC(" has 25 characters, so the name starts at 26.
    EXPECT_EQ(any.start_col, 26u);  // after "RUNNER_TEST_SHOULD_PANIC("
    EXPECT_FALSE(any.ignore);
    EXPECT_EQ(registered("panics_with_text").desc.panic_expectation,
              runner::PanicExpectation::expected_with_message("out of range"));
}

TEST(CaseRegistry, BodiesGoThroughTheirPolicy) {
    // test() yields the callable; calling it runs the body through its policy, which for the
    // status cases is StatusBody.
    EXPECT_EQ(registered("plain_case").body.kind(), runner::TestBody::Kind::static_test);
    EXPECT_TRUE(registered("plain_case").body.test()().ok());
    EXPECT_TRUE(registered("status_zero").body.test()().ok());
    const runner::TestFnResult three = registered("status_three").body.test()();
    ASSERT_FALSE(three.ok());
    EXPECT_EQ(three.failure_text(), "status 3");
}

// The other file sorts first, whatever order the objects were linked and
// initialised in (CMakeLists.txt lists it second); within a file, declaration order.
TEST(CaseRegistry, OrderedByFileThenLineAcrossTranslationUnits) {
    // The other file's two cases come first, then this file's in declaration order. That order is
    // not name order: plain_case precedes indented_case.
    const auto cases = runner::registered_cases();
    EXPECT_EQ(names_of(cases),
              (std::vector<std::string>{"other_file_first", "other_file_second", "plain_case",
                                        "indented_case", "ignored_without_message",
                                        "ignored_with_message", "panics_with_anything",
                                        "panics_with_text", "status_zero", "status_three"}));
    EXPECT_EQ(cases.front().desc.source_file, other_file);
    // The other file read the table while its objects were initialised: after its two
    // cases and, when it was initialised last, this file's eight.
    const int seen = registry_test::other_file_cases_registered();
    // This file registers 8 cases: seen is 2 if the other file was initialised first, or 2 + 8 =
    // 10 if it was initialised after this one.
    EXPECT_TRUE(seen == 2 || seen == 10) << seen;
}

TEST(CaseRegistry, OrderBySiteIsStableOnFileAndLine) {
    // Every site is column 1 and only file and line vary, so the sort sees nothing else to order
    // by.
    const auto at = [](std::string name, std::string_view file, std::uint64_t line) {
        return runner::make_case(std::move(name), runner::TestBody::static_test({}),
                                 {file, line, 1});
    };
    std::vector<runner::TestCase> cases;
    cases.push_back(at("b20", "b.cpp", 20));
    cases.push_back(at("a9", "a.cpp", 9));
    cases.push_back(at("b3", "b.cpp", 3));
    cases.push_back(at("a10-first", "a.cpp", 10));
    cases.push_back(at("a10-second", "a.cpp", 10));
    cases.push_back(at("A", "A.cpp", 100));
    // "A.cpp" sorts before "a.cpp" in this expectation. The two cases at a.cpp:10 keep their
    // insertion order, so equal sites must not be reordered.
    runner::order_by_site(cases);
    EXPECT_EQ(names_of(cases),
              (std::vector<std::string>{"A", "a9", "a10-first", "a10-second", "b3", "b20"}));
}

TEST(MakeCase, FillsTheDescriptorFromNameSiteAndOptions) {
    const runner::TestCase test = runner::make_case(
        "suite::case", runner::TestBody::static_bench({}), {"src/x.cpp", 7, 5},
        {.kind = runner::TestKind::integration,
         .ignore = true,
         .ignore_message = "slow",
         .panic_expectation = runner::PanicExpectation::expected_with_message("boom")});
    const runner::TestDescriptor& d = test.desc;
    EXPECT_EQ(d.name, "suite::case");
    EXPECT_EQ(d.source_file, "src/x.cpp");
    EXPECT_EQ((std::vector<std::uint64_t>{d.start_line, d.start_col, d.end_line, d.end_col}),
              (std::vector<std::uint64_t>{7, 5, 7, 16}));
    EXPECT_EQ(d.kind, runner::TestKind::integration);
    EXPECT_TRUE(d.ignore);
    EXPECT_EQ(d.ignore_message, "slow");
    EXPECT_EQ(d.panic_expectation, runner::PanicExpectation::expected_with_message("boom"));
    EXPECT_FALSE(d.compile_fail);
    EXPECT_FALSE(d.no_run);
    EXPECT_EQ(d.padding, runner::NamePadding::none);
    EXPECT_TRUE(test.body.is_bench());

    // Without options the kind is unknown, so the unit kind seen earlier comes from RUNNER_TEST
    // itself.
    const runner::TestDescriptor defaults =
        runner::make_case("n", runner::TestBody::static_test({}), {"f.cpp", 1, 1}).desc;
    EXPECT_EQ(defaults.kind, runner::TestKind::unknown);
    EXPECT_FALSE(defaults.ignore);
    EXPECT_EQ(defaults.panic_expectation, runner::PanicExpectation::not_expected());
}

TEST(SettingsPrefix, TheDeclaredOne) {
    EXPECT_EQ(runner::declared_settings_prefix(), "REGISTRY_TEST_");
}

}  // namespace
