#!/usr/bin/env bash
# Builds everything in build/ and passes every test: the CI stages up to the Windows
# ones (.ci/run): the gate (checks, build, unit and fast black-box tests), the other
# CTest tests, the generated-table check, the consumer projects, the sharded Bazel run,
# and the Windows executables and consumer projects under Wine. Each stage installs
# what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash .ci/run gate tests generated consumers bazel windows consumers-windows
