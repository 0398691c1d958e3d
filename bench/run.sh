#!/usr/bin/env bash
# Builds the benchmarks in build-bench (Release) and runs them: the micro-benchmarks
# of the hot paths, then the runner side by side with the floor of its design and
# with the peer suites, ending with every target and its measured ratio.
# --quick: fewer rounds and shorter measurements.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=7
min_time=0.5
case "${1:-}" in
    "") ;;
    --quick)
        rounds=3
        min_time=0.1
        ;;
    *)
        echo "usage: bash bench/run.sh [--quick]" >&2
        exit 2
        ;;
esac

bash tools/install-deps.sh
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRUNNER_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

"$build/bench/bench_micro" --benchmark_min_time="$min_time" \
    --benchmark_out="$build/bench/micro.json" --benchmark_out_format=json
python3 -B bench/compare.py --build "$build" --rounds "$rounds" --micro-json "$build/bench/micro.json"
