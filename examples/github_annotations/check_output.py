"""Runs the example with and without its setting and checks the annotations it prints
for each failure, byte for byte, and that they change nothing else; then checks that
the same annotations come with the output not captured and with each case in a
process of its own.
Arguments: the example program, then the command that starts it, if any (an emulator)."""

import os
import re
import subprocess
import sys

PROGRAM = sys.argv[1]
LAUNCHER = sys.argv[2:]
SOURCE = "examples/github_annotations/cases.cpp"

# One line per failure, at the failure's own line and column; "%", CR and LF escaped
# in messages, and also ":" and "," in properties.
EXPECTED = [
    f"::error file={SOURCE},line=16,col=5,title=rounds_a_share::"
    "assertion `left == right` failed%0A  left: 49%0A right: 50",
    f"::error file={SOURCE},line=20,col=18,title=reports_a_share::"
    "share: 50%25%0D%0Aof 2, at most",
    f"::error file={SOURCE},line=25,col=5,title=fits_in_a_byte%3A%3Astd%3A%3Apair<char%2C int>::"
    "assertion failed: sizeof(TestType) == 1%0A  left: 8%0A right: 1",
    f"::error file={SOURCE},line=32,col=5,title=keeps_a_range::"
    "assertion failed: low == 0%0A  left: 3%0A right: 0",
    f"::error file={SOURCE},line=33,col=5,title=keeps_a_range::"
    "assertion failed: high == 10%0A  left: 7%0A right: 10",
]


def run(annotations, args=(), **settings):
    """The run's standard output; standard error must be empty unless the output is
    not captured, when the failure reports go there."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("EXAMPLE_TEST_")}
    if annotations is not None:
        env["EXAMPLE_TEST_ANNOTATIONS"] = annotations
    env.update(settings)
    proc = subprocess.run([*LAUNCHER, PROGRAM, "--test-threads", "1", *args], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if proc.returncode != 101 or (proc.stderr and "--no-capture" not in args):
        sys.exit(f"{args} {settings}: status {proc.returncode}, standard error {proc.stderr!r}")
    return proc.stdout.decode("utf-8")


def annotations_of(text):
    return [line for line in text.split("\n") if line.startswith("::")]


def without_varying(text):
    """The run's text with what varies from run to run (thread ids, the time) masked."""
    text = re.sub(r"' \(\d+\) panicked", "' (ID) panicked", text)
    return re.sub(r"finished in [0-9.]+s", "finished in Ts", text)


def main():
    shown = run("github")
    lines = shown.split("\n")
    annotations = annotations_of(shown)
    if annotations != EXPECTED:
        sys.exit("annotations differ:\n" + "\n".join(annotations))
    # Each follows its case's result line, at the start of a line of its own.
    for annotation in annotations:
        before = lines[lines.index(annotation) - 1]
        if not (before.startswith("test ") and before.endswith(" ... FAILED")) \
                and not before.startswith("::"):
            sys.exit(f"annotation after {before!r}")
    plain = run(None)
    if "::error" in plain:
        sys.exit("annotations without the setting")
    other = run("gitlab")
    rest = "\n".join(line for line in lines if not line.startswith("::"))
    if not without_varying(rest) == without_varying(plain) == without_varying(other):
        sys.exit("the annotations changed the report:\n" + shown + "\n---\n" + plain)
    # Nothing is read from the output: the same lines when it is not captured, and when
    # each case runs in a process of its own.
    for args, settings in [(["--no-capture"], {}), ([], {"EXAMPLE_TEST_ISOLATION": "process"})]:
        if annotations_of(run("github", args, **settings)) != EXPECTED:
            sys.exit(f"{args} {settings}: annotations differ")
    print("ok: the annotations of five failures, uncaptured and in process mode too, "
          "and nothing else changed")


if __name__ == "__main__":
    main()
