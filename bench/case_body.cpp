/*
 * Compiles the benchmark body once, printing to standard output.
 */
#include "case_body.hpp"

#include "bodies.hpp"

namespace bench {

void run_case() {
    run_body(process_work(), print_stdout);
}

}  // namespace bench
