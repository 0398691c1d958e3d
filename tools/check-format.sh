#!/usr/bin/env bash
# Fails when a tracked C++ file is not laid out as clang-format 14 lays it out with
# the project's .clang-format, and lists those files. Changes no file.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/find-clang-format.sh

# The compatibility headers under fuzz/support/compat are C++ without a suffix.
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.hpp' 'fuzz/support/compat/*')
# One diagnostic per file that is not formatted: "<file>:<line>:<column>: error: ...".
status=0
report=$("$clang_format" --dry-run --Werror --ferror-limit=1 "${files[@]}" 2>&1) || status=$?
mapfile -t offenders < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
    <<<"$report" | sort -u)

if ((${#offenders[@]})); then
    printf '%s\n' "${offenders[@]}"
    echo "${#offenders[@]} of ${#files[@]} C++ files are not formatted;" \
        "$clang_format -i <file>... formats them" >&2
    exit 1
elif ((status)); then
    printf '%s\n' "$report" >&2
    echo "$clang_format failed" >&2
    exit 1
fi
echo "all ${#files[@]} C++ files are formatted"
