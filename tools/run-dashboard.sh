#!/usr/bin/env bash
# Builds dashboard_layout_tests and runs it from the package directory, passing
# any arguments on (for example: bash tools/run-dashboard.sh --list).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target dashboard_layout_tests
exec build/crates/app/tests/dashboard_layout_tests "$@"
