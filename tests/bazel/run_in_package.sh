#!/usr/bin/env bash
# Runs a built executable from its package directory, the runfiles directory of @built
# where ui/dashboard.slint lies, with the test engine's environment as it is.
set -euo pipefail
program=$1
shift
cd "$(dirname "$program")"
exec "./$(basename "$program")" "$@"
