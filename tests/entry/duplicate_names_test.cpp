#include <runner/entry/duplicate_names.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runner {
namespace {

std::vector<TestCase> named(const std::vector<std::string>& names) {
    std::vector<TestCase> cases;
    std::uint64_t line = 1;
    for (const std::string& name : names) {
        TestCase& test = cases.emplace_back();
        test.desc.name = name;
        test.desc.source_file = "t.cpp";
        test.desc.start_line = line++;
        test.desc.start_col = 5;
    }
    return cases;
}

// The empty name counts as a name: it repeats like any other, while "ab" and "ba" do not clash
// with "a" or "b".
TEST(DuplicateNames, NamesThePairWhoseSecondComesFirstInTheTable) {
    struct Row {
        std::vector<std::string> names;
        std::optional<std::string> error;
    };
    const std::vector<Row> rows = {
        {{}, std::nullopt},
        {{"a", "b", "ab", "ba", ""}, std::nullopt},
        {{"a", "b", "c", "b", "a"}, "error: two tests are named `b`: t.cpp:2:5 and t.cpp:4:5"},
        // The second of a name pairs with the first of it, not with a later one.
        {{"x", "y", "x", "x", "y"}, "error: two tests are named `x`: t.cpp:1:5 and t.cpp:3:5"},
        {{"", "z", ""}, "error: two tests are named ``: t.cpp:1:5 and t.cpp:3:5"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(duplicate_name_error(named(row.names)), row.error);
}

TEST(DuplicateNames, ManyNamesThatShareHashSlots) {
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i)
        names.push_back("case_" + std::to_string(i));
    EXPECT_EQ(duplicate_name_error(named(names)), std::nullopt);
    names.push_back("case_4321");
    EXPECT_EQ(duplicate_name_error(named(names)),
              "error: two tests are named `case_4321`: t.cpp:4322:5 and t.cpp:5001:5");
}

}  // namespace
}  // namespace runner
