#!/usr/bin/env python3
"""Fails when a file of the runner includes a header of a layer it may not use.

Each layer may include its own headers and those of the layers listed for it; the
list is what runner/CMakeLists.txt links, so the two are kept the same. The public
header, runner/runner.hpp, stands above the layers and may include any of them.
Prints the layer edges with --graph."""
import pathlib
import re
import sys

# Layer -> the layers directly below it that it may use.
LAYERS = {
    "base": [],
    "core": ["base"],
    "options": ["base"],
    "execution": ["core", "base"],
    "console": ["core", "base"],
    "reports": ["core", "base"],
    "formats": ["console", "reports", "core", "base"],
    "cli": ["formats", "options", "execution", "core", "base"],
    "entry": ["cli", "formats", "options", "execution", "console", "reports", "core", "base"],
}

# Outside every layer, above them all.
PUBLIC_HEADER = "runner.hpp"

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]runner/([a-z_]+)/', re.M)


def reachable(layer):
    seen, todo = set(), list(LAYERS[layer])
    while todo:
        below = todo.pop()
        if below not in seen:
            seen.add(below)
            todo.extend(LAYERS[below])
    return seen


def main():
    root = pathlib.Path(__file__).resolve().parent.parent / "runner"
    if "--graph" in sys.argv:
        for layer, below in LAYERS.items():
            print(f"{layer} -> {', '.join(below) if below else '(nothing)'}")
        return 0
    problems = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".hpp", ".cpp"):
            continue
        if path.relative_to(root).as_posix() == PUBLIC_HEADER:
            continue
        layer = path.relative_to(root).parts[0]
        if layer not in LAYERS:
            problems.append(f"{path.relative_to(root.parent)}: not inside a layer")
            continue
        allowed = reachable(layer) | {layer}
        text = path.read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            if target not in allowed:
                line = text.count("\n", 0, match.start()) + 1
                problems.append(f"{path.relative_to(root.parent)}:{line}: layer '{layer}' "
                                f"includes '{target}', which it may not use")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) across layers that do not depend on each other")
        return 1
    print("layers: every include points to its own layer or one below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
