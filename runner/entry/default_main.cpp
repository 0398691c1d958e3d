// The default entry point (runner::main): runs the registered cases with the
// program's declared settings prefix. The process arguments are saved before main
// starts (runner/base/process.hpp), so main takes none.
#include <runner/core/case_registry.hpp>
#include <runner/entry/run_main.hpp>

int main() {
    runner::run_static_table(runner::registered_cases(),
                             {.settings_prefix = runner::declared_settings_prefix()});
    return 0;
}
