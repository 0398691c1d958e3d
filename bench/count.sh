#!/usr/bin/env bash
# Counted per-case costs, which unlike wall times hardly move with the machine's load:
# builds the programs in build-count (Release) and prints a markdown table of the
# instructions, system calls, context switches, page faults and peak memory of one
# case, for the runner, the floor of its design and the floor without capture, of
# the start-up against GoogleTest, and of the targets (bench/count.py report).
# --build DIR: another Release build with -DRUNNER_BENCHMARKS=ON (its programs are
# brought up to date). --check: exit 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-count
check=()
while (($#)); do
    case "$1" in
        --build)
            build=${2:?--build needs a directory}
            shift 2
            ;;
        --check)
            check=(--check)
            shift
            ;;
        *)
            echo "usage: bash bench/count.sh [--build DIR] [--check]" >&2
            exit 2
            ;;
    esac
done

for tool in valgrind strace perf; do
    if ! command -v "$tool" >/dev/null; then
        bash tools/install-deps.sh
        break
    fi
done
for tool in valgrind strace perf; do
    command -v "$tool" >/dev/null || { echo "count.sh: $tool is not installed" >&2; exit 2; }
done

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRUNNER_BENCHMARKS=ON \
        -DBUILD_TESTING=OFF >/dev/null
fi
for setting in CMAKE_HOME_DIRECTORY:INTERNAL="$PWD" CMAKE_BUILD_TYPE:STRING=Release \
    RUNNER_BENCHMARKS:BOOL=ON; do
    grep -qx "$setting" "$build/CMakeCache.txt" ||
        { echo "count.sh: $build is not a build with $setting" >&2; exit 2; }
done
cmake --build "$build" -j "$(nproc)" --target bench_runner_suite bench_floor bench_floor_bare \
    bench_measure dashboard_layout_tests bench_gtest_dashboard_checks >/dev/null

started=$SECONDS
python3 -B bench/count.py report --build "$build" "${check[@]}"
echo
echo "measured in $((SECONDS - started)) s"
