#!/usr/bin/env bash
# Builds the Windows executables (tools/build-windows.sh) and tests them under Wine:
# the dashboard's checks from the package directory, the status without the layout
# file, and every black-box suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build-windows.sh

source tools/wine-session.sh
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
