#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages and npm.
# Idempotent: only missing packages are installed (as root, or through sudo).
# Usage: install-deps.sh [windows]   (windows: the cross compiler and Wine as well)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake g++ make pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev catch2 doctest-dev
    python3 libxml2-utils python3-junitparser
    libinput10
    clang-14 libclang-rt-14-dev clang-format-14
    util-linux procps
    valgrind strace linux-perf
    bazel-bootstrap bazel-rules-java
)
if [[ ${1:-} == windows ]]; then
    packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere, with npm bundled (its package then conflicts with
# Debian's npm): only the commands matter.
command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Slint compiler for Node.js, which proves ui/dashboard.slint is real Slint.
if [[ ! -d tests/ui/node_modules/slint-ui ]]; then
    # npm ci refuses this lock file: it records only the binary for this platform.
    (cd tests/ui && npm install --ignore-scripts --no-audit --no-fund)
fi
