# The checks that tests/consumers/run.sh and run-windows.sh make of the consumer
# projects, sourced by both after they set here (this folder), root (the runner's
# project) and work (WORK_DIR).

# Makes any lookup of a test tool fail the configuration.
no_test_tools=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON
               -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON --no-warn-unused-cli)

failures=0
timings=()
backslash_paths=false

fail() {
    echo "consumers: $*" >&2
    return 1
}

# step <name> <function> [args...]: runs one step, its output into <name>.log. The
# step runs as a job of its own, where a failing command ends it (errexit does not
# act inside a function whose status is tested).
step() {
    local name=$1 started=$SECONDS status=0
    shift
    echo "== consumers: $name"
    "$@" >"$work/$name.log" 2>&1 &
    wait $! || status=$?
    timings+=("$(printf '%-24s %4ds' "$name" $((SECONDS - started)))")
    if ((status == 0)); then
        echo "   ok ($((SECONDS - started))s)"
    else
        echo "   FAILED ($((SECONDS - started))s); the end of $work/$name.log:" >&2
        tail -n 40 "$work/$name.log" | sed 's/^/   | /' >&2
        failures=$((failures + 1))
    fi
    return $status
}

# A cache entry for a test tool means something looked for one.
no_tool_lookups() {
    local found
    found=$(grep -iE '^[a-z0-9_]*(gtest|gmock|python|node|npm|benchmark)[a-z0-9_]*:' \
        "$1/CMakeCache.txt" || true)
    [[ -z $found ]] || fail "$1 looked for test tools:"$'\n'"$found"
}

# The bytes that differ from run to run or from checkout to checkout: the thread id,
# the run time, the directory of the consumer's source, and the line in the runner's
# own sources where it ends a run. A panic's location is read with slashes where the
# program writes backslashes (Windows: run-windows.sh sets backslash_paths).
mask() {
    local dir_pattern slashes=()
    dir_pattern=$(printf '%s' "$here/" | sed 's/[][\.*^$|+?(){}]/\\&/g')
    [[ $backslash_paths == false ]] || slashes=(-e '/ panicked at /s|\\|/|g')
    sed -E "${slashes[@]}" -e "s|$dir_pattern|CONSUMERS/|g" \
        -e "s/^(thread '[^']*') \([0-9]+\) panicked/\1 (ID) panicked/" \
        -e 's/(panicked at runner\/[a-z_/]+\.cpp):[0-9]+:[0-9]+:$/\1:LINE:COL:/' \
        -e 's/finished in [0-9]+\.[0-9]{2}s$/finished in TIME/' "$1"
}

# expect <label> <status> <stdout file> <stderr file> -- <command...>: runs the
# command and compares its exit status and its masked output with the expected.
expect() {
    local label=$1 want_status=$2 want_out=$3 want_err=$4 status=0
    shift 5
    "$@" >"$work/out" 2>"$work/err" || status=$?
    echo "-- $label: exit status $status"
    ((status == want_status)) || fail "$label: exit status $status, expected $want_status"
    diff -u --label "expected stdout" --label "stdout" "$want_out" <(mask "$work/out") ||
        fail "$label: standard output differs"
    diff -u --label "expected stderr" --label "stderr" "$want_err" <(mask "$work/err") ||
        fail "$label: standard error differs"
}

# What the consumer's program prints, started by the command given (the program, or
# a loader and the program): one thread runs the cases in table order, and
# the settings of other programs' prefixes are not read.
check_program() {
    local exe=("$@")
    : >"$work/empty"
    cat >"$work/run.out" <<'EOF'

running 13 tests
test adds_up ... ok
test aborts ... FAILED
test Counter::counts_from_zero ... ok
test parses_number::zero ... ok
test parses_number::forty_two ... ok
test is_small::0 ... ok
test is_small::1 ... ok
test is_small::2 ... ok
test empty_is_neutral::int ... ok
test empty_is_neutral::double ... ok
test empty_is_neutral::std::string ... ok
test asserts_each_way ... ok
test skips_at_run_time ... ignored, nothing to check here

failures:

---- aborts stdout ----

thread 'aborts' (ID) panicked at CONSUMERS/consumer_table.cpp:19:18:
the consumer's failure
note: run with `CONSUMER_TEST_BACKTRACE=1` environment variable to display a backtrace


failures:
    aborts

test result: FAILED. 11 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out; finished in TIME

EOF
    expect "a run" 101 "$work/run.out" "$work/empty" -- \
        env CONSUMER_TEST_THREADS=1 DASHBOARD_TEST_THREADS=0 RUNNER_TEST_THREADS=0 "${exe[@]}"

    cat >"$work/invalid.err" <<'EOF'

thread 'main' (ID) panicked at runner/cli/thread_count.cpp:LINE:COL:
CONSUMER_TEST_THREADS is `0`, should be a positive integer.
note: run with `CONSUMER_TEST_BACKTRACE=1` environment variable to display a backtrace
EOF
    expect "an invalid setting" 101 "$work/empty" "$work/invalid.err" -- \
        env CONSUMER_TEST_THREADS=0 "${exe[@]}"
}

# The consumer's cases are its only tests, discovered from its program, each row of a
# parameterised case and each type of a typed case one by one; a passing one passes
# and the aborting one fails.
check_tests() {
    local dir=$1 tests expected
    tests=$(ctest --test-dir "$dir" -N | sed -n 's/^ *Test *#[0-9]*: //p')
    expected=$(printf 'consumer/%s\n' adds_up aborts Counter::counts_from_zero \
        parses_number::zero parses_number::forty_two is_small::0 is_small::1 is_small::2 \
        empty_is_neutral::int empty_is_neutral::double empty_is_neutral::std::string \
        asserts_each_way skips_at_run_time)
    [[ $tests == "$expected" ]] ||
        fail "ctest lists other tests than the consumer's cases:"$'\n'"$tests"
    ctest --test-dir "$dir" --output-on-failure -R '^consumer/(adds_up|asserts_each_way)$'
    if ctest --test-dir "$dir" -R '^consumer/aborts$' >/dev/null; then
        fail "the aborting case passed as a CTest test"
    fi
}

# check_library_built <build dir> <linux|windows>: the build compiled every source of
# the library for that platform in C++20, whatever the consumer links, so that no
# later call can slip in that needs a newer standard.
check_library_built() {
    local dir=$1 platform=$2 other=windows flags newer
    [[ $platform == linux ]] || other=linux
    diff -u --label "runner/ sources for $platform" --label "compiled" \
        <(cd "$root" && find runner -name '*.cpp' -not -path "runner/base/$other/*" |
            LC_ALL=C sort) \
        <(find "$dir" -path '*/CMakeFiles/runner_*.dir/*' \( -name '*.cpp.o' -o -name '*.cpp.obj' \) |
            sed -E 's|^.*/(runner/[a-z_]+)/CMakeFiles/runner_[a-z_]+\.dir/(.*\.cpp)\.o(bj)?$|\1/\2|' |
            LC_ALL=C sort) ||
        fail "the build did not compile every source of the library"
    # The flags of each library target, as the Makefile generator keeps them.
    mapfile -t flags < <(find "$dir" -path '*/CMakeFiles/runner_*.dir/flags.make')
    ((${#flags[@]})) || fail "no library target's flags.make in $dir"
    newer=$(grep -L -E -e '-std=(c|gnu)\+\+20( |$)' "${flags[@]}" || true)
    [[ -z $newer ]] || fail "library targets not compiled as C++20:"$'\n'"$newer"
}

# Prints each step's time and ends the script: 0 when every step passed.
report() {
    echo "== consumers: timings"
    printf '   %s\n' "${timings[@]}" "$(printf '%-24s %4ds' total $((SECONDS - started)))"
    if ((failures)); then
        echo "consumers: $failures step(s) failed" >&2
        exit 1
    fi
    echo "consumers: all steps passed"
}
