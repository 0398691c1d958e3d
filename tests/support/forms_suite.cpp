// A runner client written with the public header alone: each case form, with cases
// that pass and cases that fail. Fixtures print their set-up and tear-down, so the
// order shows in a case's captured output.
#include <runner/runner.hpp>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

RUNNER_SETTINGS_PREFIX("FORMS_TEST_");

namespace {

struct Journal {
    Journal() { std::puts("set-up"); }
    ~Journal() { std::puts("tear-down"); }
    int entries = 0;
};

// Its object is never made, so nothing of the case runs after the constructor.
struct BrokenSetUp {
    BrokenSetUp() { runner::panic("set-up failed"); }
    ~BrokenSetUp() { std::puts("tear-down"); }
};

struct FailingTearDown {
    ~FailingTearDown() noexcept(false) {
        std::puts("tear-down");
        runner::panic("tear-down failed");
    }
};

struct Sum {
    std::string_view label;
    int left, right, total;
};
constexpr Sum sums[] = {{"small", 1, 2, 3}, {"wrong", 2, 2, 5}, {"negative", -1, -2, -3}};

struct Celsius {
    double degrees = 0;
    bool operator==(const Celsius&) const = default;
};

}  // namespace

template <>
inline constexpr std::string_view runner::type_label<Celsius> = "celsius";

// Each case has a fixture of its own: both see the count they started from.
RUNNER_TEST_F(Journal, writes_first_entry) {
    std::puts("body");
    REQUIRE_EQ(++entries, 1);
}
RUNNER_TEST_F(Journal, writes_another_first_entry) {
    std::puts("body");
    REQUIRE_EQ(++entries, 1);
}

RUNNER_TEST_F(Journal, aborts_in_body) {
    std::puts("body");
    runner::panic("body failed");
}

RUNNER_TEST_F(BrokenSetUp, never_runs) {
    std::puts("body");
}

RUNNER_TEST_F(FailingTearDown, passes_its_body) {
    std::puts("body");
}

RUNNER_TEST_F(FailingTearDown, aborts_in_body) {
    std::puts("body");
    runner::panic("body failed");
}

RUNNER_TEST_P(adds, sums) {
    REQUIRE_EQ(param.left + param.right, param.total);
}

// Rows without labels, from a temporary: each case keeps a copy of its own row.
RUNNER_TEST_P(is_even, std::vector<int>{0, 2, 3}) {
    REQUIRE_EQ(param % 2, 0);
}

RUNNER_TEST_T(starts_empty, runner::Types<std::string, std::vector<int>, std::string_view>) {
    REQUIRE(TestType{}.empty());
}

RUNNER_TEST_T(fits_in_a_byte, runner::Types<char, int, Celsius>) {
    REQUIRE(sizeof(TestType) == 1);
}
