#!/usr/bin/env python3
"""What running each case in a process of its own costs, side by side in one run:

- 1,000 trivial cases of bench_runner_suite with DASHBOARD_TEST_ISOLATION=process,
  against CTest running the same 1,000 cases as tests of their own, registered by
  runner_discover_tests, with `ctest -j` at the same parallelism;
- the same 1,000 cases in process mode against thread mode;
- the start cost of one child: a one-case run in process mode less the same run with
  a thread, median over the rounds, in microseconds.

Usage: python3 bench/isolation.py --suite build-cost/bench/bench_runner_suite [--rounds 7]
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
CASES = 1000
THREADS = 2

CTEST_PROJECT = """cmake_minimum_required(VERSION 3.22)
project(isolation_ctest NONE)
include(CTest)
include({root}/cmake/RunnerDiscoverTests.cmake)
add_executable(bench_runner_suite IMPORTED)
set_target_properties(bench_runner_suite PROPERTIES IMPORTED_LOCATION {suite})
runner_discover_tests(TARGET bench_runner_suite DISCOVERY_MODE PRE_TEST)
"""


def timed(argv, env, cwd=None, expect=0):
    start = time.monotonic()
    proc = subprocess.run(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.monotonic() - start
    if proc.returncode != expect:
        sys.exit(f"{argv[0]} ended with {proc.returncode}: {proc.stderr.decode(errors='replace')}")
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--suite", required=True, help="the built bench_runner_suite")
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()
    suite = str(pathlib.Path(args.suite).resolve())
    base = {k: v for k, v in os.environ.items() if k in ("PATH", "HOME", "LANG")}
    env = dict(base, BENCH_CASES=str(CASES), BENCH_BODY="trivial")
    runs = {"process": [], "thread": [], "ctest": [], "one process": [], "one thread": []}
    with tempfile.TemporaryDirectory() as tmp:
        source, build = pathlib.Path(tmp, "src"), pathlib.Path(tmp, "build")
        source.mkdir()
        (source / "CMakeLists.txt").write_text(CTEST_PROJECT.format(root=ROOT, suite=suite))
        subprocess.run(["cmake", "-S", source, "-B", build], env=base, check=True, stdout=subprocess.DEVNULL)
        ctest = ["ctest", "--test-dir", str(build), "-j", str(THREADS), "-Q"]
        timed(ctest, env)  # discovers the cases once
        listed = subprocess.run(["ctest", "--test-dir", str(build), "-N"], env=env, capture_output=True, text=True)
        if f"Total Tests: {CASES}" not in listed.stdout:
            sys.exit("CTest does not hold the 1,000 cases:\n" + listed.stdout[-500:])
        suite_args = [suite, f"--test-threads={THREADS}"]
        for _ in range(args.rounds):
            runs["process"].append(timed(suite_args, dict(env, DASHBOARD_TEST_ISOLATION="process")))
            runs["thread"].append(timed(suite_args, dict(env, DASHBOARD_TEST_ISOLATION="thread")))
            runs["ctest"].append(timed(ctest, env))
            one = dict(env, BENCH_CASES="1")
            for _ in range(20):
                runs["one process"].append(timed([suite, "--test-threads=1"], dict(one, DASHBOARD_TEST_ISOLATION="process")))
                runs["one thread"].append(timed([suite, "--test-threads=1"], dict(one, DASHBOARD_TEST_ISOLATION="thread")))
    median = {name: statistics.median(times) for name, times in runs.items()}
    print(f"1,000 trivial cases, {THREADS} at once, medians of {args.rounds} rounds")
    print(f"  process mode            {median['process'] * 1000:9.1f} ms")
    print(f"  thread mode             {median['thread'] * 1000:9.1f} ms")
    print(f"  ctest -j{THREADS}                {median['ctest'] * 1000:9.1f} ms")
    print(f"  process / ctest         {median['process'] / median['ctest']:9.3f}  (target <= 0.3)")
    print(f"  process / thread        {median['process'] / median['thread']:9.2f}")
    start_cost = (median["one process"] - median["one thread"]) * 1e6
    print(f"  start cost of one child {start_cost:9.0f} us (a one-case run, process less thread mode)")


if __name__ == "__main__":
    main()
