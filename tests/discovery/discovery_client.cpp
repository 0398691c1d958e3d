// A small client of runner::main whose cases runner_discover_tests registers with
// CTest: a passing case, an ignored one, and names with a space and a semicolon,
// which no declaration macro can spell and which are registered in code.
#include <runner/core/case_registry.hpp>

namespace {

RUNNER_TEST(passes) {}

RUNNER_TEST_IGNORED(ignored_case, "registered as a disabled CTest test") {}

[[maybe_unused]] const bool registered_in_code = [] {
    for (const char* name : {"name with space", "name;with;semicolons"})
        runner::register_case(runner::make_case(
            name, runner::TestBody::static_test([] { return runner::TestFnResult{}; }),
            {"tests/discovery/discovery_client.cpp", 1000, 1}, {.kind = runner::TestKind::unit}));
    return true;
}();

}  // namespace
