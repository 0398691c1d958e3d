#!/usr/bin/env bash
# Builds two projects that use the runner as any other project would, runs their
# program (consumer_table.cpp) and checks what it prints, byte for byte:
#
#   subdirectory  takes this project in with add_subdirectory() and has its own
#                 testing on: it must get the library alone, with none of the
#                 runner's tests and none of the tools they need
#   installed     installs this project, built with BUILD_TESTING=OFF, to a prefix
#                 and uses it through find_package(runner CONFIG)
#
#   tests/consumers/run.sh [WORK_DIR]      (default: build/consumers)
#
# Every step works in a directory of its own under WORK_DIR, made afresh; its output
# goes to a log there, shown when the step fails. GoogleTest, Python and benchmark
# are made unfindable for the builds, so that any lookup of them fails the step. The
# exit status is 0 when every step passed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
root=$(cd "$here/../.." && pwd -P)
work=${1:-$root/build/consumers}
mkdir -p "$work"
work=$(cd "$work" && pwd -P)
jobs=$(nproc)
# What the steps check, shared with run-windows.sh.
source "$here/checks.sh"

subdirectory() {
    local dir=$work/subdirectory
    rm -rf "$dir"
    cmake -S "$here/subdirectory" -B "$dir" -DBUILD_TESTING=ON "${no_test_tools[@]}"
    no_tool_lookups "$dir"
    cmake --build "$dir" -j "$jobs"
    check_library_built "$dir" linux
    check_tests "$dir"
    check_program "$dir/consumer_table"
}

install_runner() {
    local dir=$work/install-build prefix=$work/prefix
    rm -rf "$dir" "$prefix"
    # Unoptimised: the quickest to build, and the package is the same.
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF "${no_test_tools[@]}"
    no_tool_lookups "$dir"
    cmake --build "$dir" -j "$jobs"
    cmake --install "$dir" --prefix "$prefix"
    # The public header and the runner headers it includes, directly or through
    # another, at the paths they are included by; no internal header.
    diff -u --label "runner/runner.hpp and its includes" --label "installed" \
        <(python3 "$root/tools/check-public-headers.py" --closure | LC_ALL=C sort) \
        <(cd "$prefix/include" && find runner -type f | LC_ALL=C sort) ||
        fail "the installed headers are not the public header's include closure"
}

installed() {
    local dir=$work/installed prefix=$work/prefix
    rm -rf "$dir"
    cmake -S "$here/installed" -B "$dir" -DCMAKE_PREFIX_PATH="$prefix"
    local found
    found=$(sed -n 's/^runner_DIR:PATH=//p' "$dir/CMakeCache.txt")
    [[ $found == "$prefix/lib/cmake/runner" ]] || fail "found the runner's package in '$found'"
    cmake --build "$dir" -j "$jobs"
    check_tests "$dir"
    check_program "$dir/consumer_table"
}

started=$SECONDS
step subdirectory subdirectory || true
step install install_runner && step installed installed || true

report
