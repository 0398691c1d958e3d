// A runner client with one case of each kind a report shows: passing, failing with
// CHECK and REQUIRE, ignored, skipped by itself, expected to abort, a benchmark, a
// case that passes on its second attempt, one that crashes (for process isolation)
// and one whose output and message hold bytes every format must escape. Its reports
// are compared with the approved files in tests/approved/. APPROVED_SUITE_DIR names
// an empty directory the flaky case keeps its attempts in.
#include <runner/execution/bench.hpp>
#include <runner/runner.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

RUNNER_SETTINGS_PREFIX("APPROVED_TEST_");

namespace {

// Out of reach of the undefined-behaviour checker, which would end the process its
// own way first.
__attribute__((no_sanitize_undefined)) void write_through_null() {
    *static_cast<volatile int*>(nullptr) = 1;
}

// Whether this is the case's first attempt in the directory: every process of the
// run, whether it runs the cases on threads or in processes of their own, sees it.
bool first_attempt(const char* name) {
    const char* dir = std::getenv("APPROVED_SUITE_DIR");
    if (dir == nullptr)
        runner::panic("APPROVED_SUITE_DIR is not set");
    const std::string path = std::string(dir) + "/" + name;
    if (std::ifstream(path).good())
        return false;
    std::ofstream(path) << "attempted\n";
    return true;
}

}  // namespace

RUNNER_TEST(passes) {
    std::printf("shown only with --show-output\n");
    REQUIRE_EQ(2 + 2, 4);
}

RUNNER_TEST(fails_a_check_and_a_requirement) {
    const int sides = 3;
    CHECK_EQ(sides, 4);
    RUNNER_INFO("sides: {}", sides);
    REQUIRE(sides > 5, "a pentagon at least");
}

RUNNER_TEST_IGNORED(ignored_with_reason, "needs a display") {}

RUNNER_TEST(skips_itself) {
    RUNNER_SKIP("no GPU on this machine");
}

RUNNER_TEST_SHOULD_PANIC(aborts_as_expected, "out of range") {
    runner::panic("index 7 out of range");
}

RUNNER_TEST(flaky_passes_on_second_attempt) {
    if (first_attempt("flaky_passes_on_second_attempt"))
        runner::panic("first attempt fails");
}

RUNNER_TEST(crashes) {
    std::printf("about to crash\n");
    std::fflush(stdout);
    write_through_null();
}

RUNNER_TEST(prints_hostile_bytes) {
    std::printf("control: \x01\x07\x1b[31m red \x1b[0m\x7f|\n");
    std::printf("invalid UTF-8: \xff\xfe \xc3 \xe2\x82 end\n");
    std::printf("markup: ]]> </testsuite> <![CDATA[ & \"double\" 'single' <tag>\n");
    std::printf("no newline at the end");
    REQUIRE(false, "message with ]]> </failure> \"quotes\" & \x02 and \xff");
}

namespace {

const runner::TestCase bench_case =
    runner::make_case("bench_sums", runner::TestBody::static_bench([](runner::Bencher& bencher) {
                          bencher.iter([] {
                              int sum = 0;
                              for (int i = 0; i < 100; ++i)
                                  sum += i;
                              return sum;
                          });
                      }),
                      {__FILE__, __LINE__, 1});
const bool bench_registered = (runner::register_case(bench_case), true);

}  // namespace
