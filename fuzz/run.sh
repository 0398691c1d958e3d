#!/usr/bin/env bash
# Builds every fuzz target in fuzz/targets/ and runs each for a bounded time.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#
# SECONDS: time per target (default 60). TARGET: names of targets to run (default all).
# A target declares the project sources it needs in lines "// sources: <paths>",
# paths relative to the project root.
# Builds go to $FUZZ_BUILD_DIR (default build-fuzz/ in the project root). Each run
# starts from the committed corpus fuzz/corpus/<target>/, read only; new inputs go
# to a scratch directory in the build directory, and a crashing input is written
# there as crash-*. The exit status is non-zero when a build or a run failed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
cxx=${FUZZ_CXX:-clang++-14}
flags=(-std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -fno-omit-frame-pointer -I"$root/runner" -I"$root/tests" -I"$root/fuzz")

if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
    echo "usage: fuzz/run.sh [SECONDS] [TARGET...]" >&2
    exit 2
fi

targets=("$@")
if ((${#targets[@]} == 0)); then
    for file in "$root"/fuzz/targets/*.cpp; do
        targets+=("$(basename "$file" .cpp)")
    done
fi

mkdir -p "$build"
status=0
for target in "${targets[@]}"; do
    source_file=$root/fuzz/targets/$target.cpp
    if [[ ! -f $source_file ]]; then
        echo "$target: no such target ($source_file)" >&2
        status=1
        continue
    fi
    sources=()
    read -r -a sources <<<"$(sed -n 's|^// sources:||p' "$source_file" | tr '\n' ' ')"
    echo "== $target: building"
    if ! "$cxx" "${flags[@]}" "$source_file" "${sources[@]/#/$root/}" -o "$build/$target"; then
        echo "$target: build failed" >&2
        status=1
        continue
    fi

    scratch=$build/corpus-$target
    artifacts=$build/artifacts-$target
    mkdir -p "$scratch" "$artifacts"
    corpus=()
    [[ -d $root/fuzz/corpus/$target ]] && corpus=("$root/fuzz/corpus/$target")
    log=$build/$target.log
    echo "== $target: running for ${seconds}s"
    if "$build/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$scratch" "${corpus[@]}" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        echo "$target: ok, ${runs:-?} executions in ${seconds}s (corpus: $scratch)"
    else
        echo "$target: FAILED, see $log and $artifacts/" >&2
        grep -E 'ERROR|property violated|SUMMARY' "$log" | head -n 5 >&2 || true
        status=1
    fi
done
exit $status
