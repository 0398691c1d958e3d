#!/usr/bin/env bash
# Runs the built executables under Bazel as tests of three shards each, offline, then
# checks from the shards' logs and JUnit files that every case ran exactly once.
# Usage: tests/bazel/run.sh [BUILD_DIR] (default build). Bazel's output root, server
# included, lives in BUILD_DIR/bazel; the server is shut down at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$build/bazel

# @built: the executables and the layout file, laid out as the package directory.
built=$work/built
rm -rf "$built"
mkdir -p "$built/ui"
cp "$build/crates/app/tests/dashboard_layout_tests" "$build/tests/support/synthetic_suite" "$built/"
cp "$root/ui/dashboard.slint" "$built/ui/"
echo 'workspace(name = "built")' >"$built/WORKSPACE"
cat >"$built/BUILD" <<'BUILD'
package(default_visibility = ["//visibility:public"])

exports_files(["dashboard_layout_tests", "synthetic_suite"])

filegroup(name = "ui", srcs = ["ui/dashboard.slint"])
BUILD

bazel=(bazel "--output_user_root=$work/root")
# No convenience symlinks: the source tree stays as it is.
stubs=$root/tests/bazel/stubs
options=(--symlink_prefix=/ "--override_repository=built=$built"
    "--override_repository=rules_cc=$stubs/rules_cc"
    "--override_repository=remote_coverage_tools=$stubs/remote_coverage_tools")
cd "$root/tests/bazel"
trap '"${bazel[@]}" shutdown' EXIT
started=$SECONDS
# Run every shard again even when the executables are unchanged: the check reads this
# run's files.
"${bazel[@]}" test "${options[@]}" --nocache_test_results --test_output=errors //:all
echo "== bazel test took $((SECONDS - started))s"
testlogs=$("${bazel[@]}" info "${options[@]}" bazel-testlogs 2>/dev/null)
python3 check_shards.py "$testlogs" "$built" 3
