"""Shows from the logs and JUnit files of a sharded Bazel run that every case of each
executable's selection ran exactly once, in the shard the split assigns it, and that
each shard's test.xml is the JUnit document the executable wrote.

Usage: check_shards.py TESTLOGS BUILT SHARDS (see run.sh)."""

import ast
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, "..", "reports", "data", "junit-10.xsd")


def synthetic_table():
    with open(os.path.join(HERE, "synthetic_table.bzl")) as f:
        return ast.literal_eval(re.search(r"^SYNTH_TABLE = (\".*\")$", f.read(), re.M).group(1))


def targets():
    """Each sharded target: its executable in @built and the environment BUILD gives it."""
    return {"dashboard_layout_tests": {}, "synthetic_suite": {"SYNTH_TABLE": synthetic_table()}}


def selection(built, exe, env):
    """The unsharded selection, in table order, as the executable lists it."""
    clean = {k: v for k, v in os.environ.items() if not k.startswith(("TEST_", "XML_"))}
    out = subprocess.run([f"./{exe}", "--list"], cwd=built, env={**clean, **env}, check=True,
                         capture_output=True, text=True).stdout
    return re.findall(r"^(\S+): (?:test|benchmark)$", out, re.M)


def results(log):
    """(name, verdict) of each result line in a shard's log."""
    return re.findall(r"^test (\S+)(?: - should panic)? \.\.\. (\w+)", log, re.M)


def junit_cases(path):
    """The testcase names of the document the executable wrote, checked against the schema."""
    lint = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, path], capture_output=True, text=True)
    if lint.returncode != 0:
        raise AssertionError(f"{path}: {lint.stderr}")
    root = ElementTree.parse(path).getroot()
    suites = root.findall("testsuite")
    # Bazel writes a document of its own when a test writes none: one suite named
    # after the target.
    if root.tag != "testsuites" or [s.get("name") for s in suites] != ["test"]:
        raise AssertionError(f"{path}: not the executable's document")
    return [case.get("name") for case in suites[0].findall("testcase")]


def check(testlogs, built, shards):
    problems = []
    for target, env in targets().items():
        expected = selection(built, target, env)
        seen = []
        parts = []
        for index in range(shards):
            directory = os.path.join(testlogs, target, f"shard_{index + 1}_of_{shards}")
            # The shard status file, which Bazel names test.shard, says the shard was honoured.
            if not os.path.exists(os.path.join(directory, "test.shard")):
                problems.append(f"{target} shard {index}: the shard status file was not touched")
            with open(os.path.join(directory, "test.log"), errors="replace") as f:
                ran = results(f.read())
            names = [name for name, _ in ran]
            if sorted(names) != sorted(expected[index::shards]):
                problems.append(f"{target} shard {index}: ran {names}, its part is {expected[index::shards]}")
            recorded = junit_cases(os.path.join(directory, "test.xml"))
            if sorted(recorded) != sorted(name for name, verdict in ran if verdict != "ignored"):
                problems.append(f"{target} shard {index}: test.xml holds {recorded}, the log {ran}")
            seen += names
            parts.append(" ".join(names) or "(none)")
        twice = sorted({name for name in seen if seen.count(name) > 1})
        if twice:
            problems.append(f"{target}: ran more than once: {twice}")
        if sorted(set(seen)) != sorted(expected):
            problems.append(f"{target}: ran {sorted(set(seen))}, the selection is {sorted(expected)}")
        print(f"{target}: {len(seen)} results for {len(expected)} cases in {shards} shards: " + " | ".join(parts))
    return problems


def main():
    testlogs, built, shards = sys.argv[1], sys.argv[2], int(sys.argv[3])
    problems = check(testlogs, built, shards)
    for problem in problems:
        print("FAIL: " + problem, file=sys.stderr)
    if problems:
        sys.exit(1)
    print("every case ran exactly once")


if __name__ == "__main__":
    main()
