// A parameterised table with two rows of the same label: the runner refuses the table.
#include <runner/runner.hpp>

#include <string_view>

namespace {

struct Row {
    std::string_view label;
    int value;
};
constexpr Row rows[] = {{"first", 1}, {"repeated", 2}, {"last", 3}, {"repeated", 4}};

}  // namespace

RUNNER_TEST_P(reads, rows) {
    REQUIRE(param.value > 0);
}
