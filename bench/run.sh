#!/usr/bin/env bash
# Builds the benchmarks in build-bench (Release) and runs them: the micro-benchmarks
# of the hot paths, then the runner side by side with the floor of its design and
# with the peer suites, ending with every target and its measured ratio, and last the
# compile cost of one file of cases with each framework (bench/compile/measure.py).
# --quick: fewer rounds and shorter measurements.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=7
compile_rounds=5
min_time=0.5
case "${1:-}" in
    "") ;;
    --quick)
        rounds=3
        compile_rounds=2
        min_time=0.1
        ;;
    *)
        echo "usage: bash bench/run.sh [--quick]" >&2
        exit 2
        ;;
esac

# The project's install step, when a library the benchmarks build on is missing.
for header in gtest/gtest.h catch2/catch.hpp doctest/doctest.h benchmark/benchmark.h; do
    if [[ ! -f /usr/include/$header ]]; then
        bash tools/install-deps.sh
        break
    fi
done
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRUNNER_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

# Measured work goes ahead of other work on a shared machine, when that is allowed:
# a session of its own at the highest priority, as bench_measure gives each run.
prioritized() {
    setsid -w bash -c 'echo -20 >/proc/self/autogroup; renice -n -20 $$; exec "$@"' bash "$@" \
        2>/dev/null
}
prioritized "$build/bench/bench_micro" --benchmark_min_time="$min_time" \
    --benchmark_out="$build/bench/micro.json" --benchmark_out_format=json
python3 -B bench/compare.py --build "$build" --rounds "$rounds" --micro-json "$build/bench/micro.json"
python3 -B bench/compile/measure.py --build "$build" --rounds "$compile_rounds"
