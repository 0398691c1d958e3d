#!/usr/bin/env bash
# The consumer projects of run.sh, cross-built for Windows x86-64 with MinGW-w64
# (cmake/toolchains/mingw-w64-x86_64.cmake) in C++20, and checked byte for byte as
# run.sh checks them on Linux, with their program and their CTest tests run under Wine:
#
#   subdirectory  takes this project in with add_subdirectory(): every source of the
#                 library's Windows half compiles as C++20
#   installed     installs this project, cross-built with BUILD_TESTING=OFF, to a
#                 prefix, and finds it with find_package(runner CONFIG), the prefix
#                 given as a root of the cross build's search
#
#   tests/consumers/run-windows.sh [WORK_DIR]      (default: build/consumers-windows)
#
# Test discovery lists the cases under Wine, the toolchain's
# CMAKE_CROSSCOMPILING_EMULATOR. Steps, logs and the exit status are as in run.sh.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
root=$(cd "$here/../.." && pwd -P)
work=${1:-$root/build/consumers-windows}
mkdir -p "$work"
work=$(cd "$work" && pwd -P)
jobs=$(nproc)

bash "$root/tools/install-deps.sh" windows
source "$here/checks.sh"
source "$root/tools/wine-session.sh"
# Source locations are written with backslashes there.
backslash_paths=true

# Small and quick to build; the emulator is the one the toolchain names, given as a
# project with a toolchain file of its own would give it.
cross=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
       -DCMAKE_CROSSCOMPILING_EMULATOR="$loader" -DCMAKE_BUILD_TYPE=MinSizeRel)
# The consumers, and the library they build themselves, as C++20 without extensions.
cxx20=(-DCMAKE_CXX_STANDARD=20 -DCMAKE_CXX_EXTENSIONS=OFF)

subdirectory() {
    local dir=$work/subdirectory
    rm -rf "$dir"
    cmake -S "$here/subdirectory" -B "$dir" -DBUILD_TESTING=ON \
        "${cross[@]}" "${cxx20[@]}" "${no_test_tools[@]}"
    no_tool_lookups "$dir"
    cmake --build "$dir" -j "$jobs"
    check_library_built "$dir" windows
    check_tests "$dir"
    check_program "$loader" "$dir/consumer_table.exe"
}

# The package's libraries alone: tools/test-windows.sh builds and tests the dashboard.
install_runner() {
    local dir=$work/install-build prefix=$work/prefix
    rm -rf "$dir" "$prefix"
    cmake -S "$root" -B "$dir" -DBUILD_TESTING=OFF "${cross[@]}" "${no_test_tools[@]}"
    no_tool_lookups "$dir"
    cmake --build "$dir" -j "$jobs" --target runner_main
    cmake --install "$dir" --prefix "$prefix"
}

installed() {
    local dir=$work/installed prefix=$work/prefix found
    rm -rf "$dir"
    # A cross build looks for packages only under its roots.
    cmake -S "$here/installed" -B "$dir" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        "${cross[@]}" "${cxx20[@]}"
    found=$(sed -n 's/^runner_DIR:PATH=//p' "$dir/CMakeCache.txt")
    [[ $found == "$prefix/lib/cmake/runner" ]] || fail "found the runner's package in '$found'"
    cmake --build "$dir" -j "$jobs"
    check_tests "$dir"
    check_program "$loader" "$dir/consumer_table.exe"
}

echo "== consumers: Windows x86-64, under Wine"
started=$SECONDS
step subdirectory subdirectory || true
step install install_runner && step installed installed || true
report
