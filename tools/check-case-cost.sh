#!/usr/bin/env bash
# Guards what one case costs: builds bench_runner_suite (Release, in build-cost) and
# counts, for trivial cases, the user-space instructions (callgrind) and system calls
# (strace, less futex) per case, from runs of 200 and 1,200 cases; exits 1 when either
# is over its budget in bench/case-cost-budget.txt. Counts, not times, so a loaded
# machine does not make it fail.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in valgrind strace; do
    if ! command -v "$tool" >/dev/null; then
        bash tools/install-deps.sh
        break
    fi
done
for tool in valgrind strace; do
    command -v "$tool" >/dev/null ||
        { echo "check-case-cost: $tool is not installed" >&2; exit 2; }
done

build=build-cost
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRUNNER_BENCHMARKS=ON -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_runner_suite >/dev/null
python3 -B bench/count.py guard --build "$build" --budget bench/case-cost-budget.txt
