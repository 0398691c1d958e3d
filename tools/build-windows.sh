#!/usr/bin/env bash
# Cross-builds the Windows x86-64 executables in build-windows/ with MinGW-w64:
# dashboard_layout_tests.exe, the clients the black-box tests drive, wide_spawn.exe,
# which hands them text that is not valid UTF-16, the check of child processes and the
# examples.
# Usage: bash tools/build-windows.sh   (installs the cross compiler and Wine first)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh windows
cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
cmake --build build-windows -j "$(nproc)" \
    --target dashboard_layout_tests synthetic_suite fault_suite forms_suite duplicate_cases \
    duplicate_rows vocabulary_suite reporters_suite isolation_suite wide_spawn child_process_check \
    github_annotations_example
for exe in crates/app/tests/dashboard_layout_tests \
    tests/support/{synthetic_suite,fault_suite,forms_suite,duplicate_cases,duplicate_rows,vocabulary_suite,reporters_suite,isolation_suite} \
    tests/windows/wide_spawn tests/base/child_process_check examples/github_annotations/github_annotations_example; do
    echo "built build-windows/$exe.exe"
done
