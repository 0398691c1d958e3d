// A runner client written with the public header alone, whose cases each make one
// assertion fail (or show one behaviour of the vocabulary); the black-box test
// tests/blackbox/test_vocabulary.py holds the exact failure text of each.
#include <runner/runner.hpp>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

// The VOCAB_TEST_ prefix is the one argument given to RUNNER_SETTINGS_PREFIX in this client.
RUNNER_SETTINGS_PREFIX("VOCAB_TEST_");

namespace vocab {

// Plain has no debug_string overload, unlike Named, so print_enums and print_named_enums show an
// enum with and without that hook.
enum class Plain { first = 1, second = 2 };
enum class Named { red, green };
// Declared in vocab beside Named, so an unqualified debug_string call with a Named argument finds
// it by argument-dependent lookup.
std::string debug_string(Named value) {
    // Any value other than red gives "Green".
    return value == Named::red ? "Red" : "Green";
}

// Hooked, Streamed and Opaque differ only in how they can be shown: a debug_string overload, an
// operator<<, or neither.
struct Hooked {
    int id;
    // The defaulted comparison compares id member by member, which is what lets REQUIRE_EQ accept
    // the type at all.
    bool operator==(const Hooked&) const = default;
};
std::string debug_string(const Hooked& value) {
    return "Hooked#" + std::to_string(value.id);
}

struct Streamed {
    int id;
    bool operator==(const Streamed&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Streamed& value) {
    return out << "Streamed<" << value.id << ">";
}

// Opaque has neither a debug_string nor an operator<<, so print_unprintable shows what is printed
// for a value with no known text form.
struct Opaque {
    int a, b, c;
    bool operator==(const Opaque&) const = default;
};

// does_nothing serves the THROWS cases that must fail; throws_runtime carries the what() text that
// the THROWS_WITH cases search.
void does_nothing() {}
void throws_runtime(const char* what) {
    throw std::runtime_error(what);
}

}  // namespace vocab

using namespace std::chrono_literals;
using namespace std::string_literals;

// Values: each row compares two different values and shows how both print.
RUNNER_TEST(print_bool) {
    REQUIRE_EQ(true, false);
}
RUNNER_TEST(print_integers) {
    // The operands differ in both signedness and width: -5 in eight bits against
    // 18446744073709551615 in sixty-four.
    REQUIRE_EQ(std::int8_t{-5}, std::numeric_limits<std::uint64_t>::max());
}
RUNNER_TEST(print_double) {
    REQUIRE_EQ(1.5, 2.5);
}
RUNNER_TEST(print_shortest_floats) {
    // 0.1 + 0.2 is the double 0.30000000000000004, while 0.1f is a float.
    REQUIRE_EQ(0.1 + 0.2, 0.1f);
}
RUNNER_TEST(print_infinity_and_nan) {
    // NaN compares unequal to everything, so this fails whatever the left side is.
    REQUIRE_EQ(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN());
}
RUNNER_TEST(print_char) {
    REQUIRE_EQ('a', 'b');
}
RUNNER_TEST(print_char_escapes) {
    REQUIRE_EQ('\n', '\'');
}
RUNNER_TEST(print_wide_chars) {
    REQUIRE_EQ(U'\u00e9', char32_t{0x1F600});
}
RUNNER_TEST(print_pointers) {
    // The non-null address is only printed and never dereferenced.
    REQUIRE_EQ(reinterpret_cast<int*>(0x1000), static_cast<int*>(nullptr));
}
RUNNER_TEST(print_nullptr) {
    // Both sides are std::nullptr_t and therefore always equal, so REQUIRE_NE fails.
    REQUIRE_NE(nullptr, nullptr);
}
RUNNER_TEST(print_null_c_string) {
    const char* none = nullptr;
    // The null side must be shown without being read as text.
    REQUIRE_EQ(none, "abc");
}
RUNNER_TEST(c_strings_compare_by_text) {
    char buffer[4] = "abc";
    const char* pointer = "abc";
    REQUIRE_EQ(buffer, "abc");
    REQUIRE_EQ(pointer, buffer);
    REQUIRE_NE(buffer, "abc");
}
RUNNER_TEST(print_strings) {
    REQUIRE_EQ("tab\there"s, std::string_view("quote\" and \\"));
}
RUNNER_TEST(print_other_strings) {
    REQUIRE_EQ(std::u32string(U"caf\u00e9"), std::u32string(U"cafe"));
}
RUNNER_TEST(print_enums) {
    REQUIRE_EQ(vocab::Plain::first, vocab::Plain::second);
}
RUNNER_TEST(print_named_enums) {
    REQUIRE_EQ(vocab::Named::red, vocab::Named::green);
}
RUNNER_TEST(print_bytes) {
    REQUIRE_EQ(std::byte{0x2a}, std::byte{0xff});
}
RUNNER_TEST(print_optionals) {
    REQUIRE_EQ(std::optional<int>(5), std::optional<int>());
}
RUNNER_TEST(print_variants) {
    using Value = std::variant<int, std::string>;
    // Value("x") holds the string alternative and Value(3) the int, so the two variants differ in
    // their active index as well as in value.
    REQUIRE_EQ(Value("x"), Value(3));
}
RUNNER_TEST(print_pairs_and_tuples) {
    REQUIRE_EQ(std::pair(1, "one"s), std::pair(2, "two"s));
}
RUNNER_TEST(print_tuples) {
    REQUIRE_EQ(std::tuple(1, 'c', 2.5), std::tuple(1, 'c', 3.5));
}
RUNNER_TEST(print_vectors) {
    REQUIRE_EQ(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2});
}
RUNNER_TEST(print_maps_and_sets) {
    REQUIRE_EQ(std::map<std::string, int>{{"a", 1}, {"b", 2}}, std::map<std::string, int>{});
}
RUNNER_TEST(print_sets) {
    REQUIRE_EQ(std::set<int>{1, 2}, std::set<int>{3});
}
RUNNER_TEST(print_nested) {
    using Row = std::vector<std::optional<std::pair<int, std::string>>>;
    REQUIRE_EQ(Row{std::pair(1, "a"s), std::nullopt}, Row{});
}
RUNNER_TEST(print_vector_of_bool) {
    REQUIRE_EQ(std::vector<bool>{true, false}, std::vector<bool>{});
}
RUNNER_TEST(print_arrays) {
    const int left[3] = {1, 2, 3};
    const int right[3] = {1, 2, 4};
    REQUIRE_EQ(left, right);
}
RUNNER_TEST(print_durations) {
    REQUIRE_EQ(std::chrono::milliseconds(15), std::chrono::seconds(3));
}
RUNNER_TEST(print_other_durations) {
    // A third of a second is a tick with no standard unit suffix.
    REQUIRE_EQ(std::chrono::minutes(2), std::chrono::duration<int, std::ratio<1, 3>>(1));
}
RUNNER_TEST(print_paths) {
    REQUIRE_EQ(std::filesystem::path("dir/file.txt"), std::filesystem::path("other"));
}
RUNNER_TEST(print_user_hook) {
    REQUIRE_EQ(vocab::Hooked{1}, vocab::Hooked{2});
}
RUNNER_TEST(print_user_stream) {
    REQUIRE_EQ(vocab::Streamed{1}, vocab::Streamed{2});
}
RUNNER_TEST(print_unprintable) {
    REQUIRE_EQ(vocab::Opaque{1, 2, 3}, vocab::Opaque{1, 2, 4});
}
RUNNER_TEST(print_long_values) {
    // The 5000-character operand exercises the handling of a long value.
    REQUIRE_EQ(std::string(5000, 'x'), "y");
}

// Assertions: each fails once, with its own text.
RUNNER_TEST(require_comparison) {
    const int rows = 1;
    // With rows = 1, this compares 2 == 3.
    REQUIRE(rows + 1 == 3);
}
RUNNER_TEST(require_condition) {
    const std::vector<int> items{1};
    REQUIRE(items.empty());
}
RUNNER_TEST(require_logical) {
    const int a = 1;
    REQUIRE(a == 2 || a == 3);
}
RUNNER_TEST(require_message) {
    const int rows = 1;
    REQUIRE(rows == 2, "after inserting row {} of {}", 7, "t");
}
RUNNER_TEST(require_eq_message) {
    REQUIRE_EQ(1, 2, "the count");
}
RUNNER_TEST(require_ne) {
    REQUIRE_NE(4, 4);
}
RUNNER_TEST(require_lt_by_value) {
    // As plain C++, the -1 would convert to unsigned and 1u < -1 would be true. The case fails
    // only if the operands are compared by their mathematical values, as the test's name says.
    REQUIRE_LT(1u, -1);
}
RUNNER_TEST(require_le) {
    REQUIRE_LE(3, 2);
}
RUNNER_TEST(require_gt) {
    REQUIRE_GT("abc", "abd");
}
RUNNER_TEST(require_ge) {
    REQUIRE_GE(1.0, 2.0);
}
RUNNER_TEST(require_near) {
    // The difference is 0.2, which exceeds the tolerance of 0.1.
    REQUIRE_NEAR(1.0, 1.2, 0.1);
}
RUNNER_TEST(require_near_nan) {
    // NaN is never within any tolerance, even one as wide as 10.
    REQUIRE_NEAR(std::nan(""), 1.0, 10.0);
}
RUNNER_TEST(require_approx) {
    // 0.30000000000000004 and 0.31 differ by about 0.01, or roughly 3 percent.
    REQUIRE(0.1 + 0.2 == runner::approx(0.31));
}
RUNNER_TEST(require_approx_margin) {
    // |1.0 - 1.1| = 0.1, which exceeds the absolute margin of 0.05.
    REQUIRE(1.0 == runner::approx(1.1).abs(0.05));
}
RUNNER_TEST(require_throws) {
    REQUIRE_THROWS(vocab::does_nothing());
}
RUNNER_TEST(require_throws_as) {
    REQUIRE_THROWS_AS(vocab::throws_runtime("boom"), std::out_of_range);
}
RUNNER_TEST(require_throws_as_nothing) {
    REQUIRE_THROWS_AS(vocab::does_nothing(), std::out_of_range, "parse must reject it");
}
RUNNER_TEST(require_throws_with) {
    REQUIRE_THROWS_WITH(vocab::throws_runtime("boom"), "bang");
}
RUNNER_TEST(require_nothrow) {
    // The thrown value is an int, not a std::exception.
    REQUIRE_NOTHROW(throw 42);
}
RUNNER_TEST(require_info) {
    RUNNER_INFO("row {}", 3);
    // The first pass, i = 0, fails and ends the case, so only attempt 0 is ever reported.
    for (int i = 0; i < 2; ++i) {
        // The arguments here have no {} placeholders, unlike the INFO call above.
        RUNNER_INFO("attempt", i, "of", "two"s);
        REQUIRE_EQ(i, 1);
    }
}

// Non-fatal checks: every failure is reported, the case goes on, and fails at its end.
RUNNER_TEST(check_goes_on) {
    CHECK_EQ(1, 2);
    CHECK(false);
    // The printed line shows that the case kept running after both failed checks.
    std::printf("still running\n");
}
RUNNER_TEST(check_in_started_thread) {
    // The check runs on a thread the case started itself, not on the runner's thread.
    std::thread([] { CHECK_GT(1, 2); }).join();
    std::printf("after the thread\n");
}
RUNNER_TEST(require_in_started_thread) {
    std::thread([] {
        REQUIRE(false);
        // The text marks a point that must not be printed after the REQUIRE fails inside the
        // thread.
        std::printf("not reached\n");
    }).join();
    std::printf("after the thread\n");
}
RUNNER_TEST(check_then_require) {
    CHECK_EQ(1, 2);
    // Both the CHECK failure and this one belong to the same case.
    REQUIRE_EQ(3, 4);
}
RUNNER_TEST(skip_at_run_time) {
    RUNNER_SKIP("needs a GPU");
}

// Everything in its passing form.
RUNNER_TEST(all_pass) {
    const int rows = 2;
    REQUIRE(rows == 2);
    CHECK(rows != 3);
    REQUIRE_EQ(std::vector<int>{1, 2}, std::vector<int>{1, 2});
    REQUIRE_NE(rows, 3);
    // The mirror of require_lt_by_value: -1 < 1 holds only when the operands are compared by
    // value.
    REQUIRE_LT(-1, 1u);
    REQUIRE_LE(rows, 2);
    REQUIRE_GT(std::string("b"), "a");
    REQUIRE_GE(rows, 2);
    CHECK_EQ(rows, 2);
    CHECK_NE(rows, 1);
    CHECK_LT(rows, 3);
    CHECK_LE(rows, 2);
    CHECK_GT(rows, 1);
    CHECK_GE(rows, 2);
    REQUIRE_NEAR(1.0, 1.05, 0.1);
    // With zero tolerance, infinity still equals infinity.
    CHECK_NEAR(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
               0.0);
    REQUIRE(0.1 + 0.2 == runner::approx(0.3));
    REQUIRE(std::numeric_limits<double>::infinity() ==
            runner::approx(std::numeric_limits<double>::infinity()));
    // The negation is needed because NaN must never match approx(NaN).
    REQUIRE(!(std::nan("") == runner::approx(std::nan(""))));
    // The relative margin is 0.01 × 101 = 1.01, which covers the difference of 1.
    REQUIRE(100.0 == runner::approx(101.0).rel(0.01));
    REQUIRE_THROWS(vocab::throws_runtime("x"));
    CHECK_THROWS(vocab::throws_runtime("x"));
    REQUIRE_THROWS_AS(vocab::throws_runtime("x"), std::exception);
    CHECK_THROWS_AS(vocab::throws_runtime("x"), std::runtime_error);
    REQUIRE_THROWS_WITH(vocab::throws_runtime("a boom here"), "boom");
    CHECK_THROWS_WITH(vocab::throws_runtime("boom"), "boom");
    REQUIRE_NOTHROW(vocab::does_nothing());
    CHECK_NOTHROW(vocab::does_nothing());
    const char* none = nullptr;
    REQUIRE_EQ(none, static_cast<const char*>(nullptr));
    // The null pointer orders before the empty string.
    REQUIRE_LT(none, "");
}
