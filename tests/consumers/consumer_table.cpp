// The program of a project that uses the runner: a table of two cases, one passing
// and one that aborts, run with settings named by the program's own prefix.
#include <runner/core/test_types.hpp>
#include <runner/entry/run_main.hpp>
#include <runner/execution/panic.hpp>

namespace {

runner::TestFnResult adds_up() {
    REQUIRE_EQ(2 + 2, 4);
    return {};
}

runner::TestFnResult aborts() {
    runner::panic("the consumer's failure");
}

}  // namespace

int main() {
    static const runner::TestCase table[] = {
        {{.name = "adds_up", .kind = runner::TestKind::unit},
         runner::TestBody::static_test(adds_up)},
        {{.name = "aborts", .kind = runner::TestKind::unit}, runner::TestBody::static_test(aborts)},
    };
    runner::run_static_table(table, {.settings_prefix = "CONSUMER_TEST_"});
    return 0;
}
