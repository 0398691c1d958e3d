#!/usr/bin/env python3
"""Fails when a file of the runner includes what its layer may not use.

The layers are the folders of runner/ that runner/CMakeLists.txt adds, in that order;
each may include its own headers and those of the layers its runner_layer() call
DEPENDS on, directly or below them, read from the layer's CMakeLists.txt: the build
and this check use one graph. Only runner/base/ may include a header that is neither
the C++ standard library's nor the runner's own (<pthread.h>, <windows.h>,
<cxxabi.h>, ...). The public header, runner/runner.hpp, stands above the layers and
may include any of them. Prints the layer edges with --graph; --root names another
project tree (its tests use fixture trees)."""
import argparse
import pathlib
import re
import sys

# Outside every layer, above them all.
PUBLIC_HEADER = "runner.hpp"

# The one layer that may include the system's own headers.
SYSTEM_LAYER = "base"

# The C++ standard library's headers (C++23), the C headers it includes among them.
STANDARD_HEADERS = frozenset("""
    algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
    concepts condition_variable coroutine deque exception execution expected filesystem
    flat_map flat_set format forward_list fstream functional future generator
    initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
    map mdspan memory memory_resource mutex new numbers numeric optional ostream print
    queue random ranges ratio regex scoped_allocator semaphore set shared_mutex
    source_location span spanstream sstream stack stacktrace stdexcept stdfloat stop_token
    streambuf string string_view strstream syncstream system_error thread tuple type_traits
    typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
    cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal
    cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
    assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h
    signal.h stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h
    wctype.h
""".split())

SOURCE_SUFFIXES = (".hpp", ".cpp", ".h")

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.M)
SUBDIRECTORY = re.compile(r"\badd_subdirectory\s*\(\s*([A-Za-z0-9_]+)\s*\)")
LAYER_CALL = re.compile(r"\brunner_layer\s*\(")
KEYWORDS = {"SOURCES", "DEPENDS"}


def cmake_text(path):
    """The file without its comments."""
    return re.sub(r"#[^\n]*", "", path.read_text(encoding="utf-8"))


def call_arguments(text, start):
    """The arguments of the call whose "(" ends at `start`, split on white space."""
    depth, end = 1, start
    while depth and end < len(text):
        depth += {"(": 1, ")": -1}.get(text[end], 0)
        end += 1
    return text[start:end - 1].split()


def read_layers(runner):
    """Layer -> the layers it DEPENDS on, in the order runner/CMakeLists.txt adds them;
    and the problems met reading them."""
    layers, problems = {}, []
    for folder in SUBDIRECTORY.findall(cmake_text(runner / "CMakeLists.txt")):
        listing = runner / folder / "CMakeLists.txt"
        text = cmake_text(listing) if listing.is_file() else ""
        calls = [call_arguments(text, match.end()) for match in LAYER_CALL.finditer(text)]
        calls = [args for args in calls if args and args[0] == folder]
        if len(calls) != 1:
            problems.append(f"runner/{folder}/CMakeLists.txt: no runner_layer({folder} ...) call"
                            if not calls else
                            f"runner/{folder}/CMakeLists.txt: runner_layer({folder} ...) twice")
            continue
        depends, section = [], None
        for word in calls[0][1:]:
            if word in KEYWORDS:
                section = word
            elif section == "DEPENDS" and word.startswith("runner_"):
                depends.append(word[len("runner_"):])
        layers[folder] = depends
    for layer, below in layers.items():
        for target in below:
            if target not in layers:
                problems.append(f"runner/{layer}/CMakeLists.txt: layer '{layer}' depends on "
                                f"runner_{target}, which is not a layer")
    return layers, problems


def reachable(layers, layer):
    seen, todo = set(), list(layers[layer])
    while todo:
        below = todo.pop()
        if below not in seen and below in layers:
            seen.add(below)
            todo.extend(layers[below])
    return seen


def is_allowed_system_header(path, layer, bracket, header):
    if layer == SYSTEM_LAYER or header.startswith("runner/"):
        return True
    if bracket == '"':
        # A quoted include of a file beside this one is the runner's own.
        return (path.parent / header).is_file()
    return header in STANDARD_HEADERS


def check(root):
    runner = root / "runner"
    layers, problems = read_layers(runner)
    for path in sorted(runner.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        if path.relative_to(runner).as_posix() == PUBLIC_HEADER:
            continue
        layer = path.relative_to(runner).parts[0]
        if layer not in layers:
            problems.append(f"{relative}: not inside a layer")
            continue
        allowed = reachable(layers, layer) | {layer}
        text = path.read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            bracket, header = match.group(1), match.group(2).strip()
            line = text.count("\n", 0, match.start()) + 1
            target = header.split("/")[1] if header.startswith("runner/") else None
            if target is not None and "/" in header[len("runner/"):] and target not in allowed:
                problems.append(f"{relative}:{line}: layer '{layer}' includes '{target}', "
                                f"which it may not use")
            elif not is_allowed_system_header(path, layer, bracket, header):
                problems.append(f"{relative}:{line}: layer '{layer}' includes the system header "
                                f"<{header}>, which only runner/{SYSTEM_LAYER}/ may include")
    return layers, problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--graph", action="store_true", help="print the layer edges")
    parser.add_argument("--root", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent.parent,
                        help="the project tree (default: this one)")
    args = parser.parse_args(argv)
    layers, problems = check(args.root)
    if args.graph:
        for layer, below in layers.items():
            print(f"{layer} -> {', '.join(below) if below else '(nothing)'}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) or layer declaration(s) the layers do not allow")
        return 1
    if not args.graph:
        print("layers: every include points to its own layer or one below, and only "
              f"runner/{SYSTEM_LAYER}/ includes the system's headers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
