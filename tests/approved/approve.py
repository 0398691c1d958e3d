#!/usr/bin/env python3
"""Runs tests/support/approved_suite in every report format, with its cases on threads
and in processes of their own, and the GitHub annotations example, and compares each
run's whole output with its approved file here; a difference is shown as a unified
diff. What varies from run to run (times, thread ids, benchmark figures, the paths of
this tree and of scratch files) is masked first.

    python3 tests/approved/approve.py BUILD_DIR [RUN...]            compare
    python3 tests/approved/approve.py --update BUILD_DIR [RUN...]   write them anew

RUN names one run (its file without .txt); without any, every run."""
import argparse
import difflib
import os
import pathlib
import re
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent

SUITE = "tests/support/approved_suite"
ANNOTATIONS = "examples/github_annotations/github_annotations_example"

# The crash case ends its process: it runs only where each case has a process of its own.
FORMATS = {
    "pretty": [],
    "terse": ["--format", "terse"],
    "json": ["-Z", "unstable-options", "--format", "json"],
    "junit": ["-Z", "unstable-options", "--format", "junit"],
    "log": ["--format", "terse", "--logfile", "{scratch}/run.log"],
}
ISOLATION = {"thread": ["--skip", "crashes"], "process": []}

# name -> (program, arguments, settings, whether the log file is part of its output)
RUNS = {
    f"{isolation}-{form}": (SUITE, ["--test-threads", "1", *skip, *arguments],
                            {"APPROVED_TEST_ISOLATION": isolation, "APPROVED_TEST_RETRIES": "1",
                             "APPROVED_TEST_UNSTABLE_FEATURES": "1"},
                            form == "log")
    for isolation, skip in ISOLATION.items() for form, arguments in FORMATS.items()
}
RUNS["github-annotations"] = (ANNOTATIONS, ["--test-threads", "1"],
                              {"EXAMPLE_TEST_ANNOTATIONS": "github"}, False)

# Only these of the caller's variables reach a run.
KEPT = ("PATH", "HOME", "LANG", "LC_ALL", "TMPDIR")


def masks(build, scratch):
    """(pattern, replacement) pairs, in the order they apply."""
    # Sources are named from the tree's root, as from the folder the runs start in.
    paths = [(re.escape(path.encode()), name.encode())
             for path, name in ((scratch, "<scratch>"), (str(build), "<build>"), (f"{ROOT}/", ""))]
    return paths + [
        # A source path as the compiler was handed it: relative to the build's folder
        # where a compiler cache rewrites it.
        (rb"(\.\./)+(?=(tests|examples|runner)/)", b""),
        (rb"\b\d+(\.\d+)?s\b(?=[;)\s]|$)", b"<T>s"),
        (rb'("exec_time": )[0-9.e+-]+', rb"\1<T>"),
        (rb'( time=")[0-9.]+(")', rb"\1<T>\2"),
        (rb'( timestamp=")[^"]*(")', rb"\1<DATE>\2"),
        (rb"( hostname=\")[^\"]*(\")", rb"\1<HOST>\2"),
        (rb"' \(\d+\) panicked", rb"' (<TID>) panicked"),
        (rb"[\d,]+ ns/iter \(\+/- [\d,]+\)", rb"<N> ns/iter (+/- <N>)"),
        (rb'("median": |"deviation": )[0-9.e+-]+', rb"\1<N>"),
    ]


def run(name, build):
    program, arguments, settings, with_log = RUNS[name]
    with tempfile.TemporaryDirectory() as scratch:
        env = {k: v for k, v in os.environ.items() if k in KEPT}
        env.update(settings, APPROVED_SUITE_DIR=scratch)
        # A sanitizer would report the crash case's fault itself, in its own words.
        for options in ("ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"):
            if options in os.environ:
                env[options] = os.environ[options] + ":handle_segv=0"
        command = [str(build / program), *(a.format(scratch=scratch) for a in arguments)]
        done = subprocess.run(command, env=env, cwd=ROOT, capture_output=True, timeout=300,
                              check=False)
        shown = [f"$ {' '.join([program, *arguments])}".encode(),
                 f"settings: {' '.join(f'{k}={v}' for k, v in sorted(settings.items()))}".encode(),
                 f"exit status: {done.returncode}".encode(),
                 b"--- standard output ---", done.stdout,
                 b"--- standard error ---", done.stderr]
        if with_log:
            shown += [b"--- log file ---", (pathlib.Path(scratch) / "run.log").read_bytes()]
        text = b"\n".join(shown)
        for pattern, replacement in masks(build, scratch):
            text = re.sub(pattern, replacement, text, flags=re.M)
        return text


def shown_safely(line):
    """A diff line with its control bytes written out, so that the terminal showing it
    neither acts on them nor hides them."""
    return re.sub(rb"[\x00-\x08\x0b-\x1f\x7f]", lambda m: b"\\x%02x" % m[0][0], line)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--update", action="store_true", help="write the approved files anew")
    parser.add_argument("build", type=pathlib.Path, help="the build directory")
    parser.add_argument("runs", nargs="*", metavar="RUN", help=f"one of {', '.join(RUNS)}")
    args = parser.parse_args(argv)
    for name in args.runs:
        if name not in RUNS:
            parser.error(f"no run is named {name!r}")
    build = args.build.resolve()
    failed = []
    for name in args.runs or RUNS:
        got = run(name, build)
        approved_path = HERE / f"{name}.txt"
        if args.update:
            approved_path.write_bytes(got)
            print(f"wrote {approved_path.relative_to(ROOT)}")
            continue
        approved = approved_path.read_bytes() if approved_path.exists() else b""
        if got != approved:
            failed.append(name)
            diff = difflib.diff_bytes(difflib.unified_diff, approved.splitlines(keepends=True),
                                      got.splitlines(keepends=True),
                                      f"approved/{name}.txt".encode(),
                                      f"this run of {name}".encode())
            sys.stdout.buffer.writelines(shown_safely(line) for line in diff)
            sys.stdout.flush()
            print()
    if failed:
        print(f"differs from its approved file: {', '.join(failed)}; if the change is meant, "
              f"run python3 tests/approved/approve.py --update BUILD_DIR and read the diff")
        return 1
    if not args.update:
        print("every run's output is as approved")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
