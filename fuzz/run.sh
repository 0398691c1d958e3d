#!/usr/bin/env bash
# Builds every fuzz target in fuzz/targets/ and runs each for a bounded time.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#
# SECONDS: time per target (default 60). TARGET: names of targets to run (default all).
# Builds go to $FUZZ_BUILD_DIR (default build-fuzz/ in the project root): one CMake
# build per mode, <mode>/ in it, configured with -DRUNNER_FUZZ=ON (fuzz/CMakeLists.txt),
# with the programs at <mode>/<target>. Each run starts from the committed corpus
# fuzz/corpus/<target>/, read only; new inputs go to corpus-<target>/ in the build
# directory, shared by the modes, and a crashing input is written to
# artifacts-<target>/ as crash-*. The exit status is non-zero when a build or a run
# failed.
#
# FUZZ_MODE=asan (default) builds with AddressSanitizer and UndefinedBehaviorSanitizer
# at -O1; FUZZ_MODE=fast with UndefinedBehaviorSanitizer alone at -O2, several times
# faster, for long runs. Properties are checked in both. FUZZ_RUNS=N stops a run after
# N executions (SECONDS still bounds it). FUZZ_ARGS adds libFuzzer options, such as
# -max_len=1024. FUZZ_CXX names the compiler (default clang++-14). A dictionary
# fuzz/dict/<target>.dict is used when present. Each finished run appends "target mode
# executions seconds" to executions.tsv in the build directory.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
cxx=${FUZZ_CXX:-clang++-14}
mode=${FUZZ_MODE:-asan}
case $mode in
    asan | fast) ;;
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

tree=$build/$mode
mkdir -p "$tree"
echo "== configuring $tree ($mode, $cxx)"
if ! cmake -S "$root" -B "$tree" -DCMAKE_CXX_COMPILER="$cxx" -DRUNNER_FUZZ=ON \
    -DRUNNER_FUZZ_MODE="$mode" >"$tree/configure.log" 2>&1; then
    tail -n 30 "$tree/configure.log" >&2
    echo "configuring failed, see $tree/configure.log" >&2
    exit 1
fi

status=0
for target in "${targets[@]}"; do
    if [[ ! -f $root/fuzz/targets/$target.cpp ]]; then
        echo "$target: no such target ($root/fuzz/targets/$target.cpp)" >&2
        status=1
        continue
    fi
    binary=$tree/$target
    echo "== $target: building ($mode)"
    if ! cmake --build "$tree" --target "fuzz_$target" -j "$(nproc)" >"$tree/build-$target.log" 2>&1; then
        grep -E 'error|Error' "$tree/build-$target.log" | head -n 20 >&2 || true
        echo "$target: build failed, see $tree/build-$target.log" >&2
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
    log=$tree/$target.log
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
