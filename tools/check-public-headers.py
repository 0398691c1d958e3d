#!/usr/bin/env python3
"""Fails when the runner's installed headers and the public header's include closure differ.

runner/public_headers.cmake lists the headers an installed package holds. They must be
exactly runner/runner.hpp and every runner header it includes, directly or through
another: a header of the closure that includes an unlisted one would not compile once
installed, and a listed header outside the closure is an internal one made public.
Prints the closure with --closure."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PUBLIC = "runner/runner.hpp"
LIST = "runner/public_headers.cmake"

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](runner/[^>"]+)[>"]', re.M)
LISTED = re.compile(r"\bset\(\s*RUNNER_PUBLIC_HEADERS\b(.*?)\)", re.S)


def includes(header):
    """(line, included runner header) for each include of a runner header in header."""
    text = (ROOT / header).read_text(encoding="utf-8")
    return [(text.count("\n", 0, m.start()) + 1, m.group(1)) for m in INCLUDE.finditer(text)]


def closure():
    seen, todo = set(), [PUBLIC]
    while todo:
        header = todo.pop()
        if header not in seen:
            seen.add(header)
            todo.extend(target for _, target in includes(header))
    return seen


def listed():
    text = (ROOT / LIST).read_text(encoding="utf-8")
    text = "\n".join(line.split("#", 1)[0] for line in text.splitlines())
    match = LISTED.search(text)
    return set(match.group(1).split()) if match else set()


def main():
    reached = closure()
    if "--closure" in sys.argv:
        print("\n".join(sorted(reached)))
        return 0
    installed = listed()
    problems = []
    if PUBLIC not in installed:
        problems.append(f"{LIST}: does not list the public header {PUBLIC}")
    for header in sorted(reached):
        for line, target in includes(header):
            if target not in installed:
                problems.append(f"{header}:{line}: includes {target}, which {LIST} does not install")
    for header in sorted(installed - reached):
        problems.append(f"{LIST}: lists {header}, which {PUBLIC} does not include")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} difference(s) between the installed headers and what {PUBLIC} includes")
        return 1
    print(f"public headers: {LIST} lists exactly {PUBLIC} and the {len(reached) - 1} header(s) it includes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
