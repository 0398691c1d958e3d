"""The dashboard checks, run black-box from package directories of every shape."""

import os
import re
import unittest

import harness

GRID = "dashboard_layout_grid_baseline_defines_three_column_shell"
DEFAULTS = "dashboard_layout_tests_refresh_and_selection_defaults"
SOURCE = "crates/app/tests/dashboard_layout_tests.cpp"
NOTE = "note: run with `DASHBOARD_TEST_BACKTRACE=1` environment variable to display a backtrace\n"


def report(line, col, message):
    return f"\nthread '{GRID}' ({{TID}}) panicked at {SOURCE}:{line}:{col}:\n{message}\n{NOTE}"


def grid_block(stdout: bytes) -> str:
    """The captured output block of the layout check in the failures section."""
    text = harness.mask(stdout).decode()
    match = re.search(rf"---- {GRID} stdout ----\n(.*?)\n\n", text, re.S)
    return match.group(1) + "\n" if match else ""


class LayoutCheck(harness.BlackBoxCase):
    def run_in(self, make):
        with harness.PackageDirectory(make) as cwd:
            return harness.run([], cwd=cwd)

    def test_passes_from_the_package_directory(self):
        r = harness.run([])
        self.assertEqual(r.status, 0, r)
        self.assertIn(f"test {GRID} ... ok\n".encode(), r.stdout)
        self.assertIn(f"test {DEFAULTS} ... ok\n".encode(), r.stdout)
        self.assertEqual(r.stderr, b"")

    def test_fragments_anywhere_even_in_comments_pass(self):
        r = self.run_in(harness.content(b"// for card-data\n/* x / 3 */\n// for card-data / 3\n"))
        self.assertEqual(r.status, 0, r)

    def test_each_failure_names_its_cause_and_place(self):
        fragment1 = report(8, 5, 'assertion failed: slint.contains("for card-data")')
        fragment2 = report(9, 5, 'assertion failed: slint.contains("/ 3")')
        not_utf8 = report(7, 63, 'dashboard.slint: Error { kind: InvalidData, message: '
                                 '"stream did not contain valid UTF-8" }')
        cases = [
            ("missing file", None,
             report(7, 63, 'dashboard.slint: Os { code: 2, kind: NotFound, message: "No such file or directory" }')),
            ("directory in its place", lambda p: os.mkdir(p),
             report(7, 63, 'dashboard.slint: Os { code: 21, kind: IsADirectory, message: "Is a directory" }')),
            ("dangling link", lambda p: os.symlink(p + ".gone", p),
             report(7, 63, 'dashboard.slint: Os { code: 2, kind: NotFound, message: "No such file or directory" }')),
            ("link loop", lambda p: os.symlink(p, p),
             report(7, 63, 'dashboard.slint: Os { code: 40, kind: FilesystemLoop, message: '
                           '"Too many levels of symbolic links" }')),
            ("invalid UTF-8 wins over present fragments", harness.content(b"for card-data / 3 \xff"), not_utf8),
            ("a lone surrogate is not UTF-8", harness.content(b"for card-data / 3 \xed\xa0\x80"), not_utf8),
            ("empty file", harness.content(b""), fragment1),
            ("both missing reports the first", harness.content(b"component X {}"), fragment1),
            ("case-sensitive", harness.content(b"For card-data / 3"), fragment1),
            ("no space before 3", harness.content(b"for card-data /3"), fragment2),
        ]
        for label, make, expected in cases:
            with self.subTest(label):
                if make is None:
                    with harness.PackageDirectory() as cwd:
                        r = harness.run([], cwd=cwd)
                else:
                    r = self.run_in(make)
                self.assertEqual(r.status, 101, r)
                self.assertEqual(grid_block(r.stdout), expected)
                # The other case is unaffected.
                self.assertIn(f"test {DEFAULTS} ... ok\n".encode(), r.stdout)
                self.assertIn(b"1 passed; 1 failed;", r.stdout)

    def test_unreadable_file_is_permission_denied(self):
        def make(path):
            harness.content(b"for card-data / 3")(path)
            os.chmod(path, 0)
        with harness.PackageDirectory(make) as cwd:
            os.chmod(os.path.join(cwd, "ui"), 0o755)
            # Root reads files whatever their mode: run as an unprivileged user.
            exe = harness.copy_executable(harness.EXE, cwd)
            r = harness.run_command(harness.AS_NOBODY + [exe], cwd=cwd)
        self.assertEqual(grid_block(r.stdout), report(
            7, 63, 'dashboard.slint: Os { code: 13, kind: PermissionDenied, message: "Permission denied" }'))


if __name__ == "__main__":
    unittest.main()
