#!/usr/bin/env bash
# Builds dashboard_layout_tests and runs it from the package directory, passing
# any arguments on (for example: bash tools/run-dashboard.sh --list).
set -euo pipefail
cd "$(dirname "$0")/.."
# A compiler and CMake: nothing that only the tests use.
bash tools/install-deps.sh dashboard
# A first configuration leaves the tests out, since their tools may be missing; one
# that has them (tools/test-all.sh made it) keeps them.
testing=()
[[ -f build/CMakeCache.txt ]] || testing=(-DBUILD_TESTING=OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testing[@]}" >/dev/null
cmake --build build -j "$(nproc)" --target dashboard_layout_tests
exec build/crates/app/tests/dashboard_layout_tests "$@"
