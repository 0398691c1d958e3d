#!/usr/bin/env bash
# Builds the Windows executables (tools/build-windows.sh) and tests them under Wine:
# the dashboard's checks from the package directory, the status without the layout
# file, and every black-box suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build-windows.sh

export WINEDEBUG=-all
loader=/usr/lib/wine/wine64
# One wineserver for the whole run: without it each program starts its own, and Wine
# stalls for seconds now and then.
# One already running for the prefix serves as well, and is left running.
# Both stay after this script, and keep no stream of it open: a reader of its output
# would otherwise wait for them.
if wineserver -p </dev/null >/dev/null 2>&1; then
    trap 'wineserver -k || true' EXIT
fi
# The first program in a fresh prefix creates it and starts its services, which takes
# a while: once, here.
"$loader" wineboot --init </dev/null >/dev/null 2>&1
exe=$PWD/build-windows/crates/app/tests/dashboard_layout_tests.exe

"$loader" "$exe"
echo "== windows: the dashboard's checks passed from the package directory"
empty=$(mktemp -d)
status=0
(cd "$empty" && "$loader" "$exe" >/dev/null 2>&1) || status=$?
rmdir "$empty"
if [[ $status -ne 101 ]]; then
    echo "== windows: expected status 101 without ui/dashboard.slint, got $status" >&2
    exit 1
fi
echo "== windows: status 101 without the layout file, as expected"

ctest --test-dir build-windows --output-on-failure -j "$(nproc)"
