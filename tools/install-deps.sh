#!/usr/bin/env bash
# Installs what a job needs, from Debian's packages and npm. Each set holds the ones
# before it, so a job installs nothing that it does not use:
#   dashboard  build and run the dashboard executable (tools/run-dashboard.sh)
#   gate       the quick CI gate: the format, layer and header checks, the unit tests
#              and the fast black-box tests
#   all        every test, check and benchmark on Linux (the default)
#   windows    all, and the cross compiler and Wine
# Idempotent: only missing packages are installed (as root, or through sudo).
# Usage: install-deps.sh [dashboard|gate|all|windows]
set -euo pipefail
cd "$(dirname "$0")/.."

set_name=${1:-all}
dashboard=(cmake g++ make)
gate=(
    python3 libxml2-utils python3-junitparser
    libgtest-dev libgmock-dev
    clang-format-14
    util-linux procps
)
all=(
    pkg-config libbenchmark-dev catch2 doctest-dev
    libinput10  # loaded by the Slint compiler for Node.js
    clang-14 libclang-rt-14-dev
    valgrind strace linux-perf
    bazel-bootstrap bazel-rules-java
)
windows=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64)
# The Slint check (tests/ui) needs Node.js too, beyond the gate.
with_node=1
case $set_name in
    dashboard) packages=("${dashboard[@]}") with_node=0 ;;
    gate) packages=("${dashboard[@]}" "${gate[@]}") with_node=0 ;;
    all) packages=("${dashboard[@]}" "${gate[@]}" "${all[@]}") ;;
    windows) packages=("${dashboard[@]}" "${gate[@]}" "${all[@]}" "${windows[@]}") ;;
    *)
        echo "usage: tools/install-deps.sh [dashboard|gate|all|windows]" >&2
        exit 2
        ;;
esac
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere, with npm bundled (its package then conflicts with
# Debian's npm): only the commands matter.
if ((with_node)); then
    command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)
fi
if ((${#missing[@]})); then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    echo "install-deps ($set_name): ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Slint compiler for Node.js, which proves ui/dashboard.slint is real Slint.
if ((with_node)) && [[ ! -d tests/ui/node_modules/slint-ui ]]; then
    # npm ci refuses this lock file: it records only the binary for this platform.
    (cd tests/ui && npm install --ignore-scripts --no-audit --no-fund)
fi
