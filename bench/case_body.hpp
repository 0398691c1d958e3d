// The body of every peer case, compiled once: the generated suites stay cheap to
// rebuild when the bodies change.
#pragma once

namespace bench {

// Runs the body that BENCH_BODY names (bodies.hpp), printing to standard output.
void run_case();

}  // namespace bench
