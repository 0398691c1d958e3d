#!/usr/bin/env python3
"""Compile cost: compiles one generated file of --cases cases of five assertions
each (generate.py) with the runner's header and with GoogleTest, Catch2 and doctest,
with the same compiler and flags for all, unoptimised (a Debug build: -O0 -g) and
optimised (-O2). It links each object with its framework's main, runs each program
once (it must pass), then times the compiles and the links in rounds, interleaved in
an order rotated each round as compare.py does, and the compile of a file that only
includes each framework's header. Figures are medians; the targets compare the
runner's compile time with doctest's and Catch2's.

--time-report prints instead the compiler's own account (-ftime-report) of where
the compile of the runner's file goes; --breakdown times files that differ in one
part only (generate.py's variants) and prints what the case declaration and each
kind of assertion cost.
"""

import argparse
import json
import pathlib
import re
import subprocess
import sys

import generate

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
import compare  # noqa: E402  (bench/compare.py: the rounds, the launcher, the tables)

MODES = {"O0": ["-O0", "-g"], "O2": ["-O2"]}
LABELS = {"gtest": "GoogleTest", "catch2": "Catch2", "doctest": "doctest"}
OURS = "runner"


def result_text(framework: str, cases: int, assertions: int) -> str:
    """What the passing program prints: its count of passed cases (and of assertions
    where the framework counts them)."""
    if framework.startswith("runner"):
        return f"test result: ok. {cases} passed; 0 failed"
    if framework == "gtest":
        return f"[  PASSED  ] {cases} tests."
    if framework == "catch2":
        return f"All tests passed ({assertions} assertions in {cases} test cases)"
    return f"assertions: {assertions} | {assertions} passed | 0 failed"


def link_arguments(link: dict) -> list:
    """The link items that inputs.json names, as compiler driver arguments."""
    options = ["-Wl," + option.removeprefix("LINKER:") if option.startswith("LINKER:")
               else option for option in link["options"]]
    return (["-Wl,--start-group"] + link["files"] + ["-Wl,--end-group"] + options
            + ["-l" + library for library in link["libraries"]] + ["-pthread"])


class Programs:
    """The commands of one framework: compiling its files and linking its program."""

    def __init__(self, inputs: dict, work: pathlib.Path, framework: str, sources: tuple):
        self.compiler = inputs["compiler"]
        self.include = inputs["runner_include"]
        self.work = work
        self.framework = framework
        self.cases_source, self.header_source = sources
        self.link = inputs["link"]["runner" if framework.startswith("runner") else framework]

    def flags(self, mode: str) -> list:
        return [self.compiler, "-std=c++20", *MODES[mode], "-I", self.include]

    def object(self, mode: str, source: pathlib.Path = None) -> str:
        return str(self.work / f"{(source or self.cases_source).stem}_{mode}.o")

    def program(self, mode: str) -> str:
        return str(self.work / f"{self.framework}_{mode}")

    def compile(self, mode: str, source: pathlib.Path = None) -> list:
        source = source or self.cases_source
        return self.flags(mode) + ["-c", str(source), "-o", self.object(mode, source)]

    def compile_header(self, mode: str) -> list:
        return self.compile(mode, self.header_source)

    def link_program(self, mode: str) -> list:
        return ([self.compiler, self.object(mode)] + link_arguments(self.link)
                + ["-o", self.program(mode)])

    def preprocessed_header(self) -> bytes:
        return subprocess.run(self.flags("O0") + ["-E", "-P", str(self.header_source)],
                              capture_output=True, check=True).stdout


def scenarios(programs: dict, labels: dict, modes: list, cases: int) -> list:
    result = []
    for mode in modes:
        flags = " ".join(MODES[mode])
        result += [
            compare.Scenario(f"compile_{mode}", f"compile, {flags}: {cases:,} cases", cases, [
                compare.Contender(labels[f], p.compile(mode), {}) for f, p in programs.items()]),
            compare.Scenario(f"link_{mode}", f"link, {flags}: {cases:,} cases", cases, [
                compare.Contender(labels[f], p.link_program(mode), {})
                for f, p in programs.items()]),
            compare.Scenario(f"header_{mode}", f"compile, {flags}: a file that only includes"
                             " the header", 1, [
                                 compare.Contender(labels[f], p.compile_header(mode), {})
                                 for f, p in programs.items()]),
        ]
    return result


def targets(modes: list) -> list:
    result = []
    for mode in modes:
        flags = " ".join(MODES[mode])
        result += [
            compare.Target(f"compile {flags}: runner / doctest", f"compile_{mode}", OURS,
                           ["doctest"], 1.0),
            compare.Target(f"compile {flags}: runner / Catch2", f"compile_{mode}", OURS,
                           ["Catch2"], 0.5),
        ]
    return result


def print_ratios(samples: dict, modes: list) -> None:
    """The runner's compile and link times over each peer's, ratios of medians."""
    peers = [label for label in LABELS.values()]
    print(f"\nratios of medians, runner / peer\n  {'':<24}"
          + "".join(f"{peer:>12}" for peer in peers))
    for mode in modes:
        for step in ("compile", "link", "header"):
            key = f"{step}_{mode}"
            ours = compare.wall_median(samples, (key, OURS))
            print(f"  {step + ' ' + ' '.join(MODES[mode]):<24}"
                  + "".join(f"{ours / compare.wall_median(samples, (key, peer)):>12.3f}"
                            for peer in peers))


def print_preprocessed(programs: dict, labels: dict) -> None:
    print("\na file that only includes the header, preprocessed (-E -P)")
    for framework, p in programs.items():
        text = p.preprocessed_header()
        lines = sum(1 for line in text.splitlines() if line.strip())
        print(f"  {labels[framework]:<26}{len(text) / 1024:>9.0f} KiB{lines:>10,} lines")


TIME_ROW = re.compile(r"^ (\S.*?)\s*:\s*([\d.]+) \(\s*\d+%\)\s*([\d.]+) \(\s*\d+%\)"
                      r"\s*([\d.]+) \(\s*\d+%\)\s*(\d+[kM]?)")


def time_report(program: Programs, modes: list, rows: int) -> None:
    """The compiler's account of the runner's file: its phases, then its costliest
    items by processor time (user and system), which on a busy machine says more
    than the wall time."""
    for mode in modes:
        done = subprocess.run(program.compile(mode) + ["-ftime-report"], capture_output=True,
                              text=True, check=True)
        items = []
        for line in done.stderr.splitlines():
            match = TIME_ROW.match(line)
            if match:
                name, user, system, wall, memory = match.groups()
                items.append((float(user) + float(system), name, wall, memory))
        total = sum(cpu for cpu, name, _, _ in items if name.startswith("phase "))
        print(f"\n{' '.join(program.compile(mode))} -ftime-report: {total:.2f} s of processor"
              f" time\n  {'':<34}{'cpu s':>8}{'share':>8}{'wall s':>8}{'memory':>8}")
        phases = [item for item in items if item[1].startswith("phase ")]
        others = sorted((item for item in items if not item[1].startswith(("phase ", "|"))),
                        reverse=True)
        nested = [item for item in items if item[1].startswith("|")]
        for cpu, name, wall, memory in phases + nested + others[:rows]:
            print(f"  {name:<34}{cpu:>8.2f}{cpu / total:>8.1%}{float(wall):>8.2f}{memory:>8}")


def print_breakdown(samples: dict, frameworks: list, labels: dict, modes: list,
                    cases: int) -> None:
    """What the case declaration and each assertion cost: differences of medians."""
    print("\nthe cost of each part, from differences of medians: the case declaration"
          "\n(cases - plain) per case, each assertion (its file - cases) per use, in µs")
    print(f"  {'':<24}" + "".join(f"{labels[f] + ' ' + mode:>16}"
                                    for mode in modes for f in frameworks))
    for variant in generate.VARIANTS[1:]:
        base, uses = ("plain", cases) if variant == "cases" else ("cases", 5 * cases)
        cells = []
        for mode in modes:
            for framework in frameworks:
                key = f"breakdown_{framework}_{mode}"
                delta = (compare.wall_median(samples, (key, variant))
                         - compare.wall_median(samples, (key, base)))
                cells.append(f"{delta / uses * 1e6:>16.1f}")
        print(f"  {variant:<24}" + "".join(cells))


def breakdown_scenarios(programs: dict, labels: dict, modes: list, cases: int,
                        variants: dict) -> list:
    result = []
    for mode in modes:
        for framework, files in variants.items():
            result.append(compare.Scenario(
                f"breakdown_{framework}_{mode}",
                f"{labels[framework]}, {' '.join(MODES[mode])}: the breakdown's files", cases,
                [compare.Contender(variant, programs[framework].compile(mode, path), {})
                 for variant, path in files.items()]))
    return result


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=pathlib.Path, required=True,
                        help="a build configured with -DRUNNER_BENCHMARKS=ON")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cases", type=int, default=1000)
    parser.add_argument("--modes", default="O0,O2", help="O0 (with -g), O2 or both")
    parser.add_argument("--ours", choices=("auto", "runner", "runner-layered"), default="auto",
                        help="the runner's vocabulary: the public header (runner), the two "
                             "internal headers of before it (runner-layered), or the public "
                             "header when the tree has one (auto)")
    parser.add_argument("--time-report", action="store_true",
                        help="print -ftime-report's account of the runner's file and stop")
    parser.add_argument("--breakdown", metavar="FRAMEWORK,...",
                        help="instead of the comparison, time the breakdown's files of these"
                             " frameworks (runner, gtest, catch2, doctest): what the case"
                             " declaration and each assertion cost")
    args = parser.parse_args()
    modes = args.modes.split(",")
    if set(modes) - set(MODES):
        parser.error(f"--modes takes {', '.join(MODES)}")

    build = args.build.resolve()
    print(f"building the runner's libraries and the peers' entry objects in {build}",
          flush=True)
    subprocess.run(["cmake", "--build", str(build), "--target", "bench_compile_inputs"],
                   stdout=subprocess.DEVNULL, check=True)
    work = build / "bench" / "compile"
    inputs = json.loads((work / "inputs.json").read_text())
    ours = args.ours
    if ours == "auto":
        public = pathlib.Path(inputs["runner_include"]) / "runner" / "runner.hpp"
        ours = "runner" if public.exists() else "runner-layered"
    frameworks = [ours] + list(LABELS)
    breakdown = [ours if f == OURS else f for f in (args.breakdown or "").split(",") if f]
    if set(breakdown) - set(frameworks):
        parser.error(f"--breakdown takes {OURS}, {', '.join(LABELS)}")
    # The breakdown writes only its own files, so that it may run beside a comparison.
    if breakdown:
        sources = {f: generate.source_paths(work / "src", f) for f in frameworks}
    else:
        sources = generate.write_sources(work / "src", frameworks, args.cases)
    programs = {f: Programs(inputs, work, f, sources[f]) for f in frameworks}
    labels = dict(LABELS, **{ours: OURS})

    if args.time_report:
        time_report(programs[ours], modes, rows=25)
        return 0

    version = subprocess.run([inputs["compiler"], "--version"], capture_output=True, text=True,
                             check=True).stdout.splitlines()[0]
    print(compare.machine_note(args.rounds))
    print(f"{version}; the runner's file: {ours}")
    base_env = compare.clean_environment()
    if breakdown:
        variants = {f: generate.write_variants(work / "src", f, args.cases) for f in breakdown}
        all_scenarios = breakdown_scenarios(programs, labels, modes, args.cases, variants)
        print("compiling each file once", flush=True)
        for scenario in all_scenarios:
            for contender in scenario.contenders:
                compare.validate(contender, base_env)
        samples = compare.measure(compare.Programs(build), all_scenarios, args.rounds, base_env)
        print(compare.done_note(samples))
        compare.print_scenarios(all_scenarios, samples)
        print_breakdown(samples, breakdown, labels, modes, args.cases)
        return 0

    print("compiling, linking and running each program once", flush=True)
    for mode in modes:
        for framework, p in programs.items():
            for argv in (p.compile(mode), p.link_program(mode), p.compile_header(mode)):
                compare.validate(compare.Contender(framework, argv, {}), base_env)
            compare.validate(compare.Contender(framework, [p.program(mode)], {}, 0, result_text(
                framework, args.cases, 5 * args.cases)), base_env)

    all_scenarios = scenarios(programs, labels, modes, args.cases)
    samples = compare.measure(compare.Programs(build), all_scenarios, args.rounds, base_env)
    print(compare.done_note(samples))
    compare.print_scenarios(all_scenarios, samples)
    print_preprocessed(programs, labels)
    print_ratios(samples, modes)
    missed = compare.print_target_rows(targets(modes), samples)
    print(f"\n{missed} target(s) missed" if missed else "\nevery target met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
