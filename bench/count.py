#!/usr/bin/env python3
"""Counts what one case costs, in figures that hardly move with the machine's load:
user-space instructions (callgrind), system calls (strace -f -c), context switches
and page faults (perf stat's software events) and peak memory (the ru_maxrss of
wait4, through bench_measure).

A per-case figure is the difference between two runs of different sizes divided by
the difference in cases, so that start-up and exit cancel out; context switches and
page faults are the median of several runs of 10,000 cases, divided by 10,000.

report  the runner, the floor of its design and the floor without capture, for
        trivial cases and for cases printing 1 KiB; the start-up of the dashboard
        executable against the same two checks as a GoogleTest program; the targets.
guard   the per-case instructions and system calls (less futex, whose count
        follows the scheduling) of trivial runner cases against a file of budgets;
        exits 1 when one is over.

Every program runs from the project root in an environment holding only PATH, HOME
and the benchmark's own settings, with its output sent to /dev/null.
"""

import argparse
import dataclasses
import os
import pathlib
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import compare  # bench/compare.py: where the programs are, their result lines, validation

ROOT = pathlib.Path(__file__).resolve().parent.parent


@dataclasses.dataclass
class Program:
    label: str
    argv: list
    expect_text: str  # in the output of a validation run
    threads_option: bool = True  # takes --test-threads N

    def pinned_argv(self) -> list:
        """The command line for a run held to one processor, with the thread count
        the program would take from the processors it may use."""
        if not self.threads_option:
            return self.argv
        return self.argv + ["--test-threads", str(usable_processors())]


def base_environment() -> dict:
    """A clean environment: no DASHBOARD_TEST_* or BENCH_* setting leaks in, and its
    size, which start-up reads through, is the same on every machine."""
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.environ.get("HOME", "/")}


def environment(cases: int, body: str) -> dict:
    return dict(base_environment(), BENCH_CASES=str(cases), BENCH_BODY=body)


def check_status(argv: list, status: int, what: str) -> None:
    if status != 0:
        sys.exit(f"count: {' '.join(argv)} ended with status {status} under {what}")


def usable_processors() -> int:
    return len(os.sched_getaffinity(0))


def pin_to_one_processor() -> None:
    os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})


def instructions(argv: list, env: dict) -> int:
    """User-space instructions of the whole process, every thread, under callgrind.

    Callgrind runs one thread at a time whatever the processors, but which thread goes
    next is up to the kernel, and so is how often a thread finds a result not yet there
    and waits for it (up to 2 % of a run's count, from run to run). Held to one
    processor, that order repeats: the counts then agree within 0.01 %. A program that
    takes its thread count from the processors it may use must therefore be given it.
    """
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                          + argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True, check=False, preexec_fn=pin_to_one_processor)
    check_status(argv, done.returncode, "callgrind")
    found = re.search(r"^==\d+== Collected : (\d+)$", done.stderr, re.MULTILINE)
    if found is None:
        sys.exit(f"count: no instruction count from callgrind for {argv[0]}:\n{done.stderr}")
    return int(found.group(1))


def system_calls(argv: list, env: dict) -> dict:
    """Calls by name, of every thread, under strace -c."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as summary:
        done = subprocess.run(["strace", "-f", "-c", "-o", summary.name] + argv, env=env,
                              stdout=subprocess.DEVNULL, check=False)
        check_status(argv, done.returncode, "strace")
        text = summary.read()
    counts = {}
    rules = 0
    for line in text.splitlines():
        if line.startswith("------"):
            rules += 1
            continue
        fields = line.split()
        # % time, seconds, usecs/call, calls, [errors], name; between the two rules.
        if rules == 1 and len(fields) >= 5:
            counts[fields[-1]] = int(fields[3])
    if not counts:
        sys.exit(f"count: no system calls counted for {argv[0]}:\n{text}")
    return counts


def software_events(build: pathlib.Path, argv: list, env: dict) -> dict:
    """Context switches and page faults of the process and its threads (perf stat).
    Started through bench_measure, at raised priority when that is allowed, so that
    other work on the machine preempts it less."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".perf") as out:
        done = subprocess.run([str(build / "bench" / "bench_measure"), shutil.which("perf"),
                               "stat", "-x,", "-o", out.name,
                               "-e", "context-switches,page-faults", "--"] + argv, env=env,
                              capture_output=True, text=True, check=False)
        if done.returncode != 0:
            sys.exit(f"count: bench_measure failed: {done.stderr}")
        check_status(argv, int(done.stdout.split()[2]), "perf stat")
        text = out.read()
    events = {}
    for line in text.splitlines():
        fields = line.split(",")
        if line.startswith("#") or len(fields) < 3:
            continue
        if not fields[0].isdigit():
            sys.exit(f"count: perf stat could not count {fields[2]}: {fields[0]}")
        events[fields[2].split(":")[0]] = int(fields[0])
    if set(events) != {"context-switches", "page-faults"}:
        sys.exit(f"count: unexpected perf stat output:\n{text}")
    return events


def peak_rss_kib(build: pathlib.Path, argv: list, env: dict) -> int:
    done = subprocess.run([str(build / "bench" / "bench_measure")] + argv, env=env,
                          capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"count: bench_measure failed: {done.stderr}")
    _, rss_kib, status, _ = (int(field) for field in done.stdout.split())
    check_status(argv, status, "bench_measure")
    return rss_kib


def slope(low: float, high: float, cases_low: int, cases_high: int) -> float:
    return (high - low) / (cases_high - cases_low)


def call_slopes(low: dict, high: dict, cases_low: int, cases_high: int) -> dict:
    return {name: slope(low.get(name, 0), high.get(name, 0), cases_low, cases_high)
            for name in set(low) | set(high)}


def validate(program: Program, env: dict) -> None:
    """One run with the output kept: it must end with status 0 and its result line."""
    compare.validate(compare.Contender(program.label, program.argv, env, 0, program.expect_text),
                     {})


# --- report -----------------------------------------------------------------------

CALLGRIND_CASES = (1000, 3000)
STRACE_CASES = (1000, 4000)
PERF_CASES = 10_000
PERF_RUNS = 7
RSS_CASES = (10_000, 100_000)
SHOWN_CALLS = 0.01  # per case: smaller figures are start-up's, left in the total only


@dataclasses.dataclass
class Figures:
    instructions: float = 0.0
    calls: dict = dataclasses.field(default_factory=dict)  # by name, per case
    context_switches: list = dataclasses.field(default_factory=list)  # per case, of each run
    page_faults: list = dataclasses.field(default_factory=list)
    rss_kib: dict = dataclasses.field(default_factory=dict)  # by number of cases

    @property
    def total_calls(self) -> float:
        return sum(self.calls.values())


VALIDATION_CASES = 1000


def suite_programs(programs: compare.Programs, body: str) -> list:
    floor_result = compare.floor_result(VALIDATION_CASES)
    result = [
        Program("runner", [programs.bench("bench_runner_suite")],
                compare.runner_result(VALIDATION_CASES)),
        Program("floor", [programs.bench("bench_floor")], floor_result),
    ]
    if body == "trivial":
        result.append(Program("bare floor", [programs.bench("bench_floor_bare")], floor_result))
    return result


def progress(text: str) -> None:
    print(f"  {time.strftime('%H:%M:%S')} {text}", file=sys.stderr, flush=True)


def measure_suite(build: pathlib.Path, program: Program, body: str) -> Figures:
    figures = Figures()
    argv = program.argv
    progress(f"{body}, {program.label}: callgrind")
    low, high = (instructions(program.pinned_argv(), environment(n, body))
                 for n in CALLGRIND_CASES)
    figures.instructions = slope(low, high, *CALLGRIND_CASES)
    progress(f"{body}, {program.label}: strace")
    low, high = (system_calls(argv, environment(n, body)) for n in STRACE_CASES)
    figures.calls = call_slopes(low, high, *STRACE_CASES)
    progress(f"{body}, {program.label}: perf stat")
    runs = [software_events(build, argv, environment(PERF_CASES, body)) for _ in range(PERF_RUNS)]
    figures.context_switches = [r["context-switches"] / PERF_CASES for r in runs]
    figures.page_faults = [r["page-faults"] / PERF_CASES for r in runs]
    progress(f"{body}, {program.label}: peak memory")
    figures.rss_kib = {n: peak_rss_kib(build, argv, environment(n, body)) for n in RSS_CASES}
    return figures


def number(value: float, decimals: int = 0) -> str:
    return f"{value:,.{decimals}f}"


def spread(values: list) -> str:
    return (f"{number(statistics.median(values), 3)} "
            f"({number(min(values), 3)}–{number(max(values), 3)})")


def print_suite_table(title: str, labels: list, figures: dict) -> None:
    low, high = RSS_CASES
    rows = [
        ("user-space instructions (callgrind, "
         f"{CALLGRIND_CASES[0]:,} → {CALLGRIND_CASES[1]:,} cases)",
         lambda f: number(f.instructions)),
        (f"system calls (strace -f -c, {STRACE_CASES[0]:,} → {STRACE_CASES[1]:,} cases)",
         lambda f: number(f.total_calls, 2)),
    ]
    names = sorted({name for f in figures.values() for name, n in f.calls.items()
                    if abs(n) >= SHOWN_CALLS},
                   key=lambda name: (-max(f.calls.get(name, 0) for f in figures.values()), name))
    for name in names:
        rows.append((f"  `{name}`", lambda f, name=name: number(f.calls.get(name, 0), 2)))
    rows += [
        (f"context switches (perf stat, {PERF_CASES:,} cases, "
         f"median (range) of {PERF_RUNS} runs)",
         lambda f: spread(f.context_switches)),
        ("page faults (the same runs)", lambda f: spread(f.page_faults)),
        (f"peak RSS per 1,000 cases, at {low:,} cases",
         lambda f: f"{number(f.rss_kib[low] / (low / 1000))} KiB"),
        (f"peak RSS per 1,000 cases, at {high:,} cases",
         lambda f: f"{number(f.rss_kib[high] / (high / 1000))} KiB"),
        (f"peak RSS growth per 1,000 cases, {low:,} → {high:,}",
         lambda f: f"{number(slope(f.rss_kib[low], f.rss_kib[high], low, high) * 1000)} KiB"),
        (f"peak RSS at {high:,} cases (not per case)",
         lambda f: f"{number(f.rss_kib[high] / 1024, 1)} MiB"),
    ]
    print(f"\n### {title}\n")
    print("| per case | " + " | ".join(labels) + " |")
    print("|---" * (len(labels) + 1) + "|")
    for text, cell in rows:
        print(f"| {text} | " + " | ".join(cell(figures[label]) for label in labels) + " |")


@dataclasses.dataclass
class Target:
    text: str
    value: float
    limit: float
    shown: str  # how value and limit are written

    @property
    def met(self) -> bool:
        return self.value <= self.limit


def report(build: pathlib.Path, check: bool) -> int:
    programs = compare.Programs(build)
    print("# Counted per-case costs\n")
    print(f"{time.strftime('%Y-%m-%d %H:%M %Z')}; {platform.node()}, "
          f"{usable_processors()} usable processors (the default thread count), "
          f"Linux {platform.release()}; {revision()}; build {build}")
    print(f"{tool_versions()}; load average {os.getloadavg()[0]:.2f} at the start")

    suites = {}
    for body in ("trivial", "print"):
        contenders = suite_programs(programs, body)
        for program in contenders:
            validate(program, environment(VALIDATION_CASES, body))
        suites[body] = {p.label: measure_suite(build, p, body) for p in contenders}

    startup = [
        Program("runner", [programs.dashboard()], compare.runner_result(2)),
        Program("GoogleTest", [programs.bench("bench_gtest_dashboard_checks")],
                "[  PASSED  ] 2 tests.", threads_option=False),
    ]
    startup_figures = {}
    for program in startup:
        validate(program, base_environment())
        progress(f"start-up, {program.label}: callgrind, strace")
        startup_figures[program.label] = (
            instructions(program.pinned_argv(), base_environment()),
            sum(system_calls(program.argv, base_environment()).values()))

    print_suite_table("Trivial cases", ["runner", "floor", "bare floor"], suites["trivial"])
    print_suite_table("Cases printing 1 KiB each, captured", ["runner", "floor"], suites["print"])
    print("\n### Start-up: the dashboard's two checks, whole process\n")
    print("| | runner | GoogleTest |\n|---|---|---|")
    print("| user-space instructions (callgrind) | "
          + " | ".join(number(startup_figures[p.label][0]) for p in startup) + " |")
    print("| system calls (strace -f -c) | "
          + " | ".join(number(startup_figures[p.label][1]) for p in startup) + " |")

    trivial = suites["trivial"]["runner"]
    floor_print = suites["print"]["floor"].instructions
    runner_print = suites["print"]["runner"].instructions
    rss_high = RSS_CASES[1]
    less_futex = trivial.total_calls - trivial.calls.get("futex", 0)
    targets = [
        Target("trivial case: instructions", trivial.instructions, 4000,
               f"{number(trivial.instructions)} ≤ 4,000"),
        Target("trivial case: system calls", trivial.total_calls, 11.0,
               f"{number(trivial.total_calls, 2)} ({number(less_futex, 2)} less futex) ≤ 11.0"),
        Target("trivial case: context switches (median)",
               statistics.median(trivial.context_switches), 0.15,
               f"{number(statistics.median(trivial.context_switches), 3)} ≤ 0.15"),
        Target(f"peak RSS at {rss_high:,} trivial cases", trivial.rss_kib[rss_high] / 1024, 30,
               f"{number(trivial.rss_kib[rss_high] / 1024, 1)} MiB ≤ 30 MiB"),
        Target("printing 1 KiB: instructions, runner / floor", runner_print / floor_print, 1.3,
               f"{number(runner_print)} / {number(floor_print)} = "
               f"{runner_print / floor_print:.3f} ≤ 1.3"),
        Target("start-up: instructions, runner / GoogleTest",
               startup_figures["runner"][0] / startup_figures["GoogleTest"][0], 1.0,
               f"{number(startup_figures['runner'][0])} / "
               f"{number(startup_figures['GoogleTest'][0])} = "
               f"{startup_figures['runner'][0] / startup_figures['GoogleTest'][0]:.3f} ≤ 1"),
    ]
    print("\n### Targets\n")
    print("| target | measured | result |\n|---|---|---|")
    for target in targets:
        print(f"| {target.text} | {target.shown} | {'PASS' if target.met else 'MISS'} |")
    missed = sum(not t.met for t in targets)
    print(f"\n{missed} target(s) missed" if missed else "\nevery target met")
    return 1 if check and missed else 0


def revision() -> str:
    def git(*args: str) -> str:
        return subprocess.run(["git", "-C", str(ROOT)] + list(args), capture_output=True,
                              text=True, check=False).stdout.strip()
    commit = git("rev-parse", "--short", "HEAD") or "unknown commit"
    return commit + (" with local changes" if git("status", "--porcelain", "--untracked-files=no")
                     else "")


def tool_versions() -> str:
    def first_line(*argv: str) -> str:
        done = subprocess.run(list(argv), capture_output=True, text=True, check=False)
        return (done.stdout or done.stderr).splitlines()[0].strip()
    return ", ".join((first_line("valgrind", "--version"), first_line("strace", "-V"),
                      first_line("perf", "--version")))


# --- guard ------------------------------------------------------------------------

GUARD_CASES = (200, 1200)
GUARD_THREADS = 2  # fixed: the figures must not depend on the machine's processors
UNCHECKED_CALLS = ("futex",)  # how often a thread must wait depends on the scheduling


def read_budgets(path: pathlib.Path) -> dict:
    budgets = {}
    for number_, line in enumerate(path.read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        fields = line.split()
        try:
            if len(fields) != 2:
                raise ValueError
            budgets[fields[0]] = float(fields[1])
        except ValueError:
            sys.exit(f"{path}:{number_}: expected 'name value', got {line!r}")
    expected = {"instructions_per_case", "syscalls_per_case"}
    if set(budgets) != expected:
        sys.exit(f"{path}: expected exactly the budgets {', '.join(sorted(expected))}")
    return budgets


def guard(build: pathlib.Path, budget_file: pathlib.Path) -> int:
    budgets = read_budgets(budget_file)
    low, high = GUARD_CASES
    argv = [compare.Programs(build).bench("bench_runner_suite"), "--test-threads",
            str(GUARD_THREADS)]
    validate(Program("runner", argv, compare.runner_result(high)), environment(high, "trivial"))

    counts = [instructions(argv, environment(n, "trivial")) for n in GUARD_CASES]
    per_case_instructions = slope(*counts, low, high)
    calls = call_slopes(*(system_calls(argv, environment(n, "trivial")) for n in GUARD_CASES),
                        low, high)
    checked_calls = sum(n for name, n in calls.items() if name not in UNCHECKED_CALLS)

    print(f"cost of one trivial case of bench_runner_suite, {low:,} → {high:,} cases, "
          f"{GUARD_THREADS} threads")
    figures = (("instructions_per_case", per_case_instructions, 0),
               ("syscalls_per_case", checked_calls, 2))
    over = []
    for name, value, decimals in figures:
        budget = budgets[name]
        fits = value <= budget
        print(f"  {name:<24}{number(value, decimals):>10}  budget {number(budget, decimals):>8}"
              f"  {'ok' if fits else 'OVER BUDGET'}")
        if not fits:
            over.append(f"{name} is {number(value, decimals)}, over its budget of "
                        f"{number(budget, decimals)}")
    for name in UNCHECKED_CALLS:
        print(f"  {name + ' (not checked)':<24}{number(calls.get(name, 0), 2):>10}")
    by_count = sorted(calls.items(), key=lambda item: (-item[1], item[0]))
    print("  system calls by name: "
          + ", ".join(f"{name} {n:.2f}" for name, n in by_count if abs(n) >= SHOWN_CALLS))
    if over:
        sys.stdout.flush()
        print(f"case cost over budget ({os.path.relpath(budget_file)}): " + "; ".join(over),
              file=sys.stderr)
        return 1
    return 0


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    report_parser = sub.add_parser("report")
    report_parser.add_argument("--build", type=pathlib.Path, required=True)
    report_parser.add_argument("--check", action="store_true",
                               help="exit 1 when a target is missed")
    guard_parser = sub.add_parser("guard")
    guard_parser.add_argument("--build", type=pathlib.Path, required=True)
    guard_parser.add_argument("--budget", type=pathlib.Path, required=True)
    args = parser.parse_args()

    build = args.build.resolve()
    budget = args.budget.resolve() if args.command == "guard" else None
    os.chdir(ROOT)  # the dashboard executable reads ui/dashboard.slint from here
    if args.command == "report":
        return report(build, args.check)
    return guard(build, budget)


if __name__ == "__main__":
    sys.exit(main())
