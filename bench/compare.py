#!/usr/bin/env python3
"""Runs the benchmark programs side by side and prints their figures and ratios.

Every scenario runs its contenders interleaved (A B C, A B C, ...), in an order
rotated each round, so that changes in the machine's load fall on all of them
alike. Each run is one process started from the project root by bench_measure,
with its output sent to /dev/null; its wall time is taken around the process and
its peak memory is the ru_maxrss that wait4 reports. Figures are medians over all runs, and ratios
are ratios of those medians, all from this one invocation.
"""

import argparse
import dataclasses
import json
import mmap
import os
import pathlib
import platform
import statistics
import subprocess
import sys
import tempfile
import time
from contextlib import nullcontext

MB = 1_000_000
FLOOD_BYTES = 100 * MB


@dataclasses.dataclass
class Contender:
    label: str
    argv: list
    env: dict
    expect_status: int = 0
    expect_text: str = ""  # the output of a validation run must hold it


@dataclasses.dataclass
class Scenario:
    key: str
    title: str
    cases: int
    contenders: list
    repeats: int = 1  # runs of each contender per round


@dataclasses.dataclass
class Target:
    text: str
    scenario: str
    label: str
    versus: list  # labels in the same scenario: the fastest (or leanest) of them
    limit: float
    metric: str = "wall"  # wall, rss, or rss_of_flood (peak over 100 MB)


class Programs:
    """Paths of the built programs."""

    def __init__(self, build: pathlib.Path):
        self.build = build

    def bench(self, name: str) -> str:
        return str(self.build / "bench" / name)

    def dashboard(self) -> str:
        return str(self.build / "crates" / "app" / "tests" / "dashboard_layout_tests")


UNSTABLE = {"DASHBOARD_TEST_UNSTABLE_FEATURES": "1"}


def suite_env(cases: int, body: str, **extra) -> dict:
    env = {"BENCH_CASES": str(cases), "BENCH_BODY": body}
    env.update(extra)
    return env


def runner_result(cases: int) -> str:
    return f"test result: ok. {cases} passed; 0 failed"


def floor_result(cases: int) -> str:
    return f"test result: ok. {cases} passed\n"


def peers(p: Programs, cases: int, body: str, suite_cases: int) -> list:
    env = suite_env(cases, body)
    return [
        Contender("GoogleTest", [p.bench(f"bench_gtest_{suite_cases}")], env, 0,
                  f"[  PASSED  ] {cases} tests."),
        Contender("Catch2", [p.bench(f"bench_catch2_{suite_cases}")], env, 0,
                  f"test cases: {cases} | {cases} passed"),
        Contender("doctest", [p.bench(f"bench_doctest_{suite_cases}")], env, 0,
                  f"test cases: {cases} | {cases} passed"),
    ]


def format_args(fmt: str) -> list:
    if fmt == "pretty":
        return []
    if fmt == "terse":
        return ["--format", "terse"]
    return ["-Z", "unstable-options", "--format", fmt]


FORMAT_CHECK = {
    "pretty": runner_result,
    "terse": runner_result,
    "json": lambda n: f'"event": "ok", "passed": {n}, "failed": 0',
    "junit": lambda n: f'failures="0" tests="{n}" skipped="0" >',
}


def scenarios(p: Programs, trivial: int, slow: int, printing: int) -> list:
    runner = p.bench("bench_runner_suite")
    floor = p.bench("bench_floor")
    bare_floor = p.bench("bench_floor_bare")
    result = []

    env = suite_env(trivial, "trivial")
    result.append(Scenario("trivial", f"{trivial:,} trivial cases, default threads", trivial, [
        Contender("runner", [runner], env, 0, runner_result(trivial)),
        Contender("floor", [floor], env, 0, floor_result(trivial)),
        Contender("bare floor", [bare_floor], env, 0, floor_result(trivial)),
    ] + peers(p, trivial, "trivial", 10000)))

    for body, title in (("sleep", "sleeping 10 ms"), ("busy", "of 5 ms CPU work")):
        env = suite_env(slow, body)
        result.append(Scenario(body, f"{slow} cases {title}", slow, [
            Contender("runner", [runner], env, 0, runner_result(slow)),
            Contender("runner --test-threads 8", [runner, "--test-threads", "8"], env, 0,
                      runner_result(slow)),
        ] + peers(p, slow, body, 200)))

    result.append(Scenario("startup", "start-up: the two dashboard checks", 2, [
        Contender("runner", [p.dashboard()], {}, 0, runner_result(2)),
        Contender("GoogleTest", [p.bench("bench_gtest_dashboard_checks")], {}, 0,
                  "[  PASSED  ] 2 tests."),
    ], repeats=25))

    env = suite_env(printing, "print")
    result.append(Scenario("print", f"{printing:,} cases printing 1 KiB each, captured", printing, [
        Contender("runner", [runner], env, 0, runner_result(printing)),
        Contender("floor", [floor], env, 0, floor_result(printing)),
    ]))

    for key, body, extra, title in (
            ("formats", "trivial", [], f"{trivial:,} trivial cases by format"),
            ("formats_shown", "print", ["--show-output"],
             f"{trivial:,} cases printing 1 KiB by format, --show-output")):
        env = dict(suite_env(trivial, body), **UNSTABLE)
        result.append(Scenario(key, title, trivial, [
            Contender(fmt, [runner] + format_args(fmt) + extra, env, 0, FORMAT_CHECK[fmt](trivial))
            for fmt in ("pretty", "terse", "json", "junit")
        ]))

    env = dict(suite_env(1, f"flood:{FLOOD_BYTES}", BENCH_FAIL="1"), **UNSTABLE)
    result.append(Scenario("flood", "one failing case printing 100 MB, by format", 1, [
        Contender(fmt, [runner] + format_args(fmt), env, 101, "case_00000")
        for fmt in ("pretty", "terse", "json", "junit")
    ]))
    return result


SCENARIO_KEYS = ("trivial", "sleep", "busy", "startup", "print", "formats", "formats_shown",
                 "flood")


def targets() -> list:
    peers_ = ["GoogleTest", "Catch2", "doctest"]
    result = [
        Target("10,000 trivial cases: runner / floor", "trivial", "runner", ["floor"], 1.05),
        Target("10,000 trivial cases: runner / bare floor (captures nothing)", "trivial",
               "runner", ["bare floor"], 1.15),
        Target("sleep 10 ms: runner / fastest peer", "sleep", "runner", peers_, 0.55),
        Target("sleep 10 ms: runner --test-threads 8 / fastest peer", "sleep",
               "runner --test-threads 8", peers_, 0.15),
        Target("5 ms CPU: runner / fastest peer", "busy", "runner", peers_, 0.55),
        Target("start-up: runner / GoogleTest", "startup", "runner", ["GoogleTest"], 1.05),
        Target("print 1 KiB: runner / floor", "print", "runner", ["floor"], 1.2),
    ]
    for key in ("formats", "formats_shown"):
        for fmt in ("json", "junit"):
            result.append(Target(f"{key}: {fmt} / pretty", key, fmt, ["pretty"], 1.1))
    result.append(Target("peak memory, 10,000 cases: runner / GoogleTest", "trivial", "runner",
                         ["GoogleTest"], 1.0, "rss"))
    for fmt in ("pretty", "terse", "json", "junit"):
        result.append(Target(f"peak memory, 100 MB printed, {fmt}: peak / 100 MB", "flood", fmt,
                             [], 3.0, "rss_of_flood"))
    return result


def clean_environment() -> dict:
    """The caller's environment without the runner's own settings, so that they
    cannot change what is measured."""
    return {k: v for k, v in os.environ.items()
            if not k.startswith(("DASHBOARD_TEST_", "BENCH_"))}


def validate(contender: Contender, base_env: dict) -> None:
    """Runs the program once with its output kept, and checks its status and output."""
    env = dict(base_env, **contender.env)
    with tempfile.TemporaryFile() as out:
        done = subprocess.run(contender.argv, env=env, stdout=out, stderr=subprocess.STDOUT,
                              check=False)
        size = out.seek(0, os.SEEK_END)
        with mmap.mmap(out.fileno(), 0, access=mmap.ACCESS_READ) if size else nullcontext(b"") as text:
            found = text.find(contender.expect_text.encode()) >= 0
            tail = text[max(0, size - 800):].decode("utf-8", "replace")
    if done.returncode != contender.expect_status or not found:
        sys.exit(f"validation failed for {' '.join(contender.argv)}: status {done.returncode}, "
                 f"expected {contender.expect_status} and output with "
                 f"{contender.expect_text!r}; output ends:\n{tail}")


def run_once(measure: str, contender: Contender, base_env: dict) -> tuple:
    """The wall time in seconds, the peak memory in bytes and whether the run had
    raised priority."""
    env = dict(base_env, **contender.env)
    done = subprocess.run([measure] + contender.argv, env=env, capture_output=True, text=True,
                          check=False)
    if done.returncode != 0:
        sys.exit(f"bench_measure failed: {done.stderr}")
    wall_ns, rss_kib, code, raised = (int(field) for field in done.stdout.split())
    if code != contender.expect_status:
        sys.exit(f"{' '.join(contender.argv)} ended with status {code}")
    return wall_ns / 1e9, rss_kib * 1024, raised == 1


def load_note() -> str:
    load = os.getloadavg()
    compilers = subprocess.run(["pgrep", "-c", "-x", "cc1plus"], capture_output=True,
                               text=True, check=False).stdout.strip() or "0"
    return f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}; {compilers} compilers running"


def machine_note(rounds: int) -> str:
    return (f"{time.strftime('%Y-%m-%d %H:%M %Z')}; {platform.node()}, {os.cpu_count()} "
            f"logical processors; {rounds} rounds")


def done_note(samples: dict) -> str:
    raised = [r for runs in samples.values() for _, _, r in runs]
    return (f"done ({load_note()}); "
            + ("every run at raised priority" if all(raised) else
               "no run at raised priority" if not any(raised) else
               f"{sum(raised)} of {len(raised)} runs at raised priority"))


def measure(programs: Programs, all_scenarios: list, rounds: int, base_env: dict) -> dict:
    samples = {(s.key, c.label): [] for s in all_scenarios for c in s.contenders}
    launcher = programs.bench("bench_measure")
    for round_ in range(rounds):
        print(f"round {round_ + 1}/{rounds} ({load_note()})", flush=True)
        for scenario in all_scenarios:
            count = len(scenario.contenders)
            order = [scenario.contenders[(i + round_) % count] for i in range(count)]
            for _ in range(scenario.repeats):
                for contender in order:
                    samples[(scenario.key, contender.label)].append(
                        run_once(launcher, contender, base_env))
    return samples


def wall_median(samples: dict, key: tuple) -> float:
    return statistics.median(w for w, _, _ in samples[key])


def rss_median(samples: dict, key: tuple) -> float:
    return statistics.median(r for _, r, _ in samples[key])


def print_scenarios(all_scenarios: list, samples: dict) -> None:
    for scenario in all_scenarios:
        print(f"\n{scenario.title}")
        print(f"  {'program':<26}{'median':>11}{'min':>11}{'max':>11}{'per case':>11}"
              f"{'peak RSS':>11}")
        for contender in scenario.contenders:
            key = (scenario.key, contender.label)
            walls = [w for w, _, _ in samples[key]]
            median = statistics.median(walls)
            per_case = median / scenario.cases * 1e6
            print(f"  {contender.label:<26}{median * 1e3:>8.1f} ms{min(walls) * 1e3:>8.1f} ms"
                  f"{max(walls) * 1e3:>8.1f} ms{per_case:>8.1f} µs"
                  f"{rss_median(samples, key) / 2**20:>7.1f} MiB")


def wall_min(samples: dict, key: tuple) -> float:
    return min(w for w, _, _ in samples[key])


def evaluate(target: Target, samples: dict) -> tuple:
    """The ratio of medians, the ratio of the fastest runs (wall time only, else None)
    and what they were taken against."""
    key = (target.scenario, target.label)
    if target.metric == "rss_of_flood":
        return rss_median(samples, key) / FLOOD_BYTES, None, "100 MB"
    figure = wall_median if target.metric == "wall" else rss_median
    best = min(target.versus, key=lambda label: figure(samples, (target.scenario, label)))
    ratio = figure(samples, key) / figure(samples, (target.scenario, best))
    if target.metric != "wall":
        return ratio, None, best
    return ratio, wall_min(samples, key) / wall_min(samples, (target.scenario, best)), best


def micro_rows(micro_json: pathlib.Path) -> list:
    """(text, GB/s, floor) for every size of each conversion with a throughput target."""
    floors = {"json_escape": 1.0, "cdata_text": 1.0, "utf8_validation": 2.0}
    rows = []
    for entry in json.loads(micro_json.read_text())["benchmarks"]:
        name, _, size = entry["name"].partition("/")
        if name in floors and entry.get("run_type", "iteration") == "iteration":
            rate = entry["bytes_per_second"] / 1e9
            rows.append((f"{name}, {int(size) // 1024} KiB of log text", rate, floors[name]))
    return rows


def print_targets(samples: dict, micro_json: pathlib.Path) -> int:
    missed = print_target_rows(targets(), samples)
    if micro_json is not None:
        for text, rate, floor in micro_rows(micro_json):
            met = rate >= floor
            missed += not met
            print(f"  {'met   ' if met else 'MISSED'} {text:<58} {rate:6.2f} GB/s"
                  f"  at least {floor:g} GB/s")
    return missed


def print_target_rows(all_targets: list, samples: dict) -> int:
    """Prints each target whose scenario ran and returns how many were missed."""
    print("\ntargets: ratio of medians, judged against the limit; in brackets the ratio of"
          "\nthe fastest runs, nearer what an idle machine gives")
    missed = 0
    for target in all_targets:
        if (target.scenario, target.label) not in samples:
            continue
        ratio, fastest, against = evaluate(target, samples)
        met = ratio <= target.limit
        missed += not met
        fastest_text = f"({fastest:5.3f})" if fastest is not None else " " * 7
        print(f"  {'met   ' if met else 'MISSED'} {target.text:<58} {ratio:6.3f} {fastest_text}"
              f"  limit {target.limit:g}, against {against}")
    return missed


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=pathlib.Path, required=True)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--micro-json", type=pathlib.Path,
                        help="Google Benchmark JSON output of bench_micro, for its targets")
    parser.add_argument("--only", metavar="KEY,...",
                        help="run only these scenarios: " + ", ".join(SCENARIO_KEYS))
    args = parser.parse_args()

    root = pathlib.Path(__file__).resolve().parent.parent
    os.chdir(root)  # the dashboard executable reads ui/dashboard.slint from here
    programs = Programs(args.build.resolve())
    all_scenarios = scenarios(programs, trivial=10000, slow=200, printing=1000)
    if args.only:
        keys = args.only.split(",")
        unknown = set(keys) - set(SCENARIO_KEYS)
        if unknown:
            parser.error(f"unknown scenario {', '.join(sorted(unknown))}")
        all_scenarios = [s for s in all_scenarios if s.key in keys]
    base_env = clean_environment()

    print(machine_note(args.rounds))
    print("validating every program once")
    for scenario in all_scenarios:
        for contender in scenario.contenders:
            validate(contender, base_env)
    samples = measure(programs, all_scenarios, args.rounds, base_env)
    print(done_note(samples))
    print_scenarios(all_scenarios, samples)
    missed = print_targets(samples, args.micro_json)
    print(f"\n{missed} target(s) missed" if missed else "\nevery target met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
