// The default entry point (runner::main): runs the registered cases with the
// program's declared settings prefix. The process arguments come from run_main.cpp,
// which saves them in an initialiser before main starts.
#include <runner/core/case_registry.hpp>
#include <runner/entry/run_main.hpp>

int main() {
    runner::run_static_table(runner::registered_cases(),
                             {.settings_prefix = runner::declared_settings_prefix()});
    return 0;
}
