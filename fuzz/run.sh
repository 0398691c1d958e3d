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
#
# FUZZ_MODE=asan (default) builds with AddressSanitizer and UndefinedBehaviorSanitizer
# at -O1; FUZZ_MODE=fast with UndefinedBehaviorSanitizer alone at -O2, several times
# faster, for long runs. Properties are checked in both. FUZZ_RUNS=N stops a run after
# N executions (SECONDS still bounds it). FUZZ_ARGS adds libFuzzer options, such as
# -max_len=1024. A dictionary fuzz/dict/<target>.dict is used when present. Each
# finished run appends "target mode executions seconds" to executions.tsv in the
# build directory.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
cxx=${FUZZ_CXX:-clang++-14}
mode=${FUZZ_MODE:-asan}
# fuzz/support/compat comes first: it supplies what this compiler's library lacks.
flags=(-std=c++2b -g -fno-sanitize-recover=undefined -fno-omit-frame-pointer
       -I"$root/fuzz/support/compat" -I"$root/runner" -I"$root/tests" -I"$root/fuzz")
case $mode in
    asan) flags+=(-O1 -fsanitize=address,undefined) suffix= ;;
    fast) flags+=(-O2 -fsanitize=undefined) suffix=-fast ;;
    *)
        echo "FUZZ_MODE must be asan or fast" >&2
        exit 2
        ;;
esac
runs=()
if [[ -n ${FUZZ_RUNS:-} ]]; then
    if ! [[ $FUZZ_RUNS =~ ^[1-9][0-9]*$ ]]; then
        echo "FUZZ_RUNS must be a positive number" >&2
        exit 2
    fi
    runs=(-runs="$FUZZ_RUNS")
fi
extra=()
read -r -a extra <<<"${FUZZ_ARGS:-}"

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
    binary=$build/$target$suffix
    objects=$build/objects-$target$suffix
    echo "== $target: building ($mode)"
    # Coverage guides the search through the code under test only: the property
    # checks are left uninstrumented, since tracing their comparisons would take
    # most of each execution.
    mkdir -p "$objects"
    built=1
    "$cxx" "${flags[@]}" -c "$source_file" -o "$objects/target.o" || built=0
    linked=("$objects/target.o")
    for source in "${sources[@]}"; do
        object=$objects/${source//\//_}.o
        "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$root/$source" -o "$object" || built=0
        linked+=("$object")
    done
    if ((built == 0)) || ! "$cxx" "${flags[@]}" -fsanitize=fuzzer "${linked[@]}" -o "$binary"; then
        echo "$target: build failed" >&2
        status=1
        continue
    fi

    scratch=$build/corpus-$target
    artifacts=$build/artifacts-$target
    mkdir -p "$scratch" "$artifacts"
    corpus=()
    [[ -d $root/fuzz/corpus/$target ]] && corpus=("$root/fuzz/corpus/$target")
    dict=()
    [[ -f $root/fuzz/dict/$target.dict ]] && dict=(-dict="$root/fuzz/dict/$target.dict")
    log=$build/$target$suffix.log
    echo "== $target: running for ${seconds}s"
    started=$SECONDS
    if "$binary" -max_total_time="$seconds" "${runs[@]}" "${dict[@]}" "${extra[@]}" -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$scratch" "${corpus[@]}" >"$log" 2>&1; then
        executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        elapsed=$((SECONDS - started))
        printf '%s\t%s\t%s\t%s\n' "$target" "$mode" "${executed:-0}" "$elapsed" >>"$build/executions.tsv"
        echo "$target: ok, ${executed:-?} executions in ${elapsed}s (corpus: $scratch)"
    else
        echo "$target: FAILED, see $log and $artifacts/" >&2
        grep -E 'ERROR|property violated|SUMMARY' "$log" | head -n 5 >&2 || true
        status=1
    fi
done
exit $status
