#!/usr/bin/env bash
# Builds everything from scratch in build/ and runs every test, then the executables as
# sharded Bazel tests, and the Windows executables and consumer projects under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
bash tools/check-generated.sh
bash tests/consumers/run.sh
bash tests/bazel/run.sh build
bash tools/test-windows.sh
bash tests/consumers/run-windows.sh
