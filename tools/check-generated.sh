#!/usr/bin/env bash
# Fails with a diff when a generated source is not what its generator makes now;
# with --update, writes what it makes instead. Generates into a scratch directory.
#
#   runner/base/escaped_chars.cpp   tools/gen-escaped-chars.py, then clang-format 14
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/find-clang-format.sh

update=0
case ${1:-} in
    "") ;;
    --update) update=1 ;;
    *)
        echo "usage: tools/check-generated.sh [--update]" >&2
        exit 2
        ;;
esac

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
stale=0

# check <file> <generator...>: the generator prints the file before formatting.
check() {
    local file=$1 made
    shift
    made=$scratch/$(basename "$file")
    "$@" >"$made.raw"
    "$clang_format" --assume-filename="$file" <"$made.raw" >"$made"
    if cmp -s "$file" "$made"; then
        echo "$file: current"
    elif ((update)); then
        cp "$made" "$file"
        echo "$file: updated"
    else
        diff -u --label "$file" --label "$file (generated now)" "$file" "$made" || true
        echo "$file: not current; bash tools/check-generated.sh --update writes it" >&2
        stale=1
    fi
}

check runner/base/escaped_chars.cpp python3 tools/gen-escaped-chars.py
exit $stale
