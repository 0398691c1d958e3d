#!/usr/bin/env python3
"""Fails when the runner's installed headers and the public headers' include closure differ.

runner/public_headers.cmake lists the headers an installed package holds. They must be
exactly the public headers (runner/runner.hpp, which a test file includes, and
runner/entry/user_reporters.hpp, which a file that adds a reporter includes) and every
runner header they include, directly or through another: a header of the closure that
includes an unlisted one would not compile once installed, and a listed header outside
the closure is an internal one made public. Prints the closure with --closure."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PUBLIC = ("runner/runner.hpp", "runner/entry/user_reporters.hpp")
LIST = "runner/public_headers.cmake"

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](runner/[^>"]+)[>"]', re.M)
LISTED = re.compile(r"\bset\(\s*RUNNER_PUBLIC_HEADERS\b(.*?)\)", re.S)


def includes(header):
    """(line, included runner header) for each include of a runner header in header."""
    text = (ROOT / header).read_text(encoding="utf-8")
    return [(text.count("\n", 0, m.start()) + 1, m.group(1)) for m in INCLUDE.finditer(text)]


def closure():
    seen, todo = set(), list(PUBLIC)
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
    for header in PUBLIC:
        if header not in installed:
            problems.append(f"{LIST}: does not list the public header {header}")
    for header in sorted(reached):
        for line, target in includes(header):
            if target not in installed:
                problems.append(f"{header}:{line}: includes {target}, which {LIST} does not install")
    for header in sorted(installed - reached):
        problems.append(f"{LIST}: lists {header}, which no public header includes")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} difference(s) between the installed headers and what the public headers include")
        return 1
    print(f"public headers: {LIST} lists exactly {', '.join(PUBLIC)} and the "
          f"{len(reached) - len(PUBLIC)} header(s) they include")
    return 0


if __name__ == "__main__":
    sys.exit(main())
