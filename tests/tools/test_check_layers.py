"""tools/check-layers.py on small fixture trees and on a copy of this one."""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TOOL = ROOT / "tools" / "check-layers.py"

# Three layers, each a folder with its runner_layer() call, as the runner declares them.
FIXTURE = {
    "runner/CMakeLists.txt": "add_subdirectory(base)\nadd_subdirectory(core)\n"
                             "add_subdirectory(execution)\n",
    "runner/base/CMakeLists.txt": "# DEPENDS runner_core (a comment, not a dependency)\n"
                                  "runner_layer(base SOURCES a.cpp DEPENDS Threads::Threads "
                                  "${platform_libs})\n",
    "runner/core/CMakeLists.txt": "runner_layer(core\n    SOURCES c.cpp\n"
                                  "    DEPENDS runner_base\n)\n",
    "runner/execution/CMakeLists.txt": "runner_layer(execution SOURCES e.cpp "
                                       "DEPENDS runner_core $<BUILD_INTERFACE:x>)\n",
    "runner/base/a.cpp": "#include <pthread.h>\n#include <cxxabi.h>\n#include \"local.hpp\"\n",
    "runner/base/local.hpp": "#pragma once\n",
    "runner/core/c.cpp": "#include <runner/base/a.hpp>\n#include <vector>\n",
    "runner/execution/e.cpp": "#include <cstdio>\n#include <runner/core/c.hpp>\n"
                              "#include <runner/base/a.hpp>\n#include <stdint.h>\n",
    "runner/execution/e.hpp": "#pragma once\n",
    "runner/runner.hpp": "#include <runner/execution/e.hpp>\n",
}


def run_tool(*args):
    done = subprocess.run([sys.executable, "-B", str(TOOL), *args], capture_output=True,
                          text=True, check=False)
    return done.returncode, done.stdout


class Fixtures(unittest.TestCase):
    def tree(self, changes):
        """A fixture tree with `changes` (path -> its new text; None: removed)."""
        root = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        for name, text in FIXTURE.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        for name, text in changes.items():
            path = root / name
            if text is None:
                path.unlink()
            else:
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
        return root

    def test_the_fixture_passes_and_its_graph_is_the_cmake_one(self):
        root = self.tree({})
        self.assertEqual(run_tool("--root", str(root))[0], 0)
        self.assertEqual(run_tool("--graph", "--root", str(root)),
                         (0, "base -> (nothing)\ncore -> base\nexecution -> core\n"))

    def test_what_fails_names_its_file_and_line(self):
        cases = [
            ("system header above base",
             {"runner/execution/e.cpp":
                  FIXTURE["runner/execution/e.cpp"] + "#include <pthread.h>\n"},
             "runner/execution/e.cpp:5: layer 'execution' includes the system header "
             "<pthread.h>, which only runner/base/ may include"),
            ("spaced directive",
             {"runner/core/c.cpp": FIXTURE["runner/core/c.cpp"] + "  #  include <sys/types.h>\n"},
             "runner/core/c.cpp:3: layer 'core' includes the system header <sys/types.h>"),
            ("quoted header that is not beside the file",
             {"runner/core/c.cpp": FIXTURE["runner/core/c.cpp"] + '#include "windows.h"\n'},
             "runner/core/c.cpp:3: layer 'core' includes the system header <windows.h>"),
            ("include upward",
             {"runner/base/a.cpp": FIXTURE["runner/base/a.cpp"] + "#include <runner/core/c.hpp>\n"},
             "runner/base/a.cpp:4: layer 'base' includes 'core', which it may not use"),
            ("a layer folder without its runner_layer call",
             {"runner/execution/CMakeLists.txt": None},
             "runner/execution/CMakeLists.txt: no runner_layer(execution ...) call"),
            ("a dependency on what is not a layer",
             {"runner/core/CMakeLists.txt": "runner_layer(core DEPENDS runner_nowhere)\n"},
             "runner/core/CMakeLists.txt: layer 'core' depends on runner_nowhere, which is not "
             "a layer"),
            ("the same layer declared twice",
             {"runner/core/CMakeLists.txt": "runner_layer(core)\nrunner_layer(core)\n"},
             "runner/core/CMakeLists.txt: runner_layer(core ...) twice"),
            ("a folder no CMake file adds",
             {"runner/stray/s.cpp": "\n"},
             "runner/stray/s.cpp: not inside a layer"),
        ]
        for label, changes, expected in cases:
            with self.subTest(label):
                status, out = run_tool("--root", str(self.tree(changes)))
                self.assertEqual(status, 1, out)
                self.assertIn(expected, out)

    def test_a_layer_sees_only_what_its_dependencies_reach(self):
        # Without its DEPENDS on core, execution may use neither core nor base.
        root = self.tree(
            {"runner/execution/CMakeLists.txt": "runner_layer(execution SOURCES e.cpp)\n"})
        status, out = run_tool("--root", str(root))
        self.assertEqual(status, 1)
        self.assertIn("runner/execution/e.cpp:2: layer 'execution' includes 'core'", out)
        self.assertIn("runner/execution/e.cpp:3: layer 'execution' includes 'base'", out)


class ThisTree(unittest.TestCase):
    def test_passes_and_fails_on_a_scratch_system_include(self):
        self.assertEqual(run_tool()[0], 0)
        with tempfile.TemporaryDirectory() as scratch:
            copy = pathlib.Path(scratch)
            shutil.copytree(ROOT / "runner", copy / "runner")
            with (copy / "runner/execution/run_cases.cpp").open("a") as out:
                out.write("#include <pthread.h>\n")
            status, out = run_tool("--root", str(copy))
        self.assertEqual(status, 1)
        self.assertRegex(out, r"runner/execution/run_cases\.cpp:\d+: layer 'execution' "
                              r"includes the system header <pthread\.h>")


if __name__ == "__main__":
    unittest.main()
