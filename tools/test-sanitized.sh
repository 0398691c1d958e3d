#!/usr/bin/env bash
# Builds and runs the whole test suite under one sanitizer: address (with
# undefined-behaviour checks) or thread.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?usage: test-sanitized.sh address|thread}
dir=build-$kind
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNNER_SANITIZER="$kind"
cmake --build "$dir" -j "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" -E 'dashboard_slint_compiles'
