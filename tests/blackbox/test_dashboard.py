"""The dashboard executable itself: its two checks with their names, spans and failure
texts, run from package directories of every shape; its listing, its help and a passing
run in each format. The runner's own behaviour is tested on the synthetic suite."""

import json
import os
import re
import shutil
import tempfile
import unittest

import harness

GRID = "dashboard_layout_grid_baseline_defines_three_column_shell"
DEFAULTS = "dashboard_layout_tests_refresh_and_selection_defaults"
SOURCE = "crates/app/tests/dashboard_layout_tests.cpp"
SHOWN_SOURCE = harness.source_path(SOURCE)
NOTE = "note: run with `DASHBOARD_TEST_BACKTRACE=1` environment variable to display a backtrace\n"
UNSTABLE = harness.clean_env(DASHBOARD_TEST_UNSTABLE_FEATURES="1")
JSON = ["-Z", "unstable-options", "--format", "json"]
JUNIT = ["-Z", "unstable-options", "--format", "junit"]


def report(line, col, message):
    return f"\nthread '{GRID}' ({{TID}}) panicked at {SHOWN_SOURCE}:{line}:{col}:\n{message}\n{NOTE}"


def grid_block(stdout: bytes) -> str:
    """The captured output block of the layout check in the failures section."""
    text = harness.mask(stdout).decode()
    match = re.search(rf"---- {GRID} stdout ----\n(.*?)\n\n", text, re.S)
    return match.group(1) + "\n" if match else ""


class LayoutCheck(harness.BlackBoxCase):
    def run_in(self, make, args=()):
        with harness.PackageDirectory(make) as cwd:
            return harness.dashboard(args, cwd=cwd)

    def test_fragments_anywhere_even_in_comments_pass(self):
        r = self.run_in(harness.content(b"// for card-data\n/* x / 3 */\n// for card-data / 3\n"))
        self.assertEqual(r.status, 0, r)

    def test_each_failure_names_its_cause_and_place_in_the_whole_report(self):
        fragment1 = report(8, 5, 'assertion failed: slint.contains("for card-data")')
        fragment2 = report(9, 5, 'assertion failed: slint.contains("/ 3")')
        missing = report(7, 63, f"dashboard.slint: {harness.NO_DIRECTORY}")  # no ui directory either
        # Windows calls a link loop a name that cannot be resolved.
        loop = (harness.os_error(1921, "FilesystemLoop", "The filename cannot be resolved.") if harness.WINDOWS
                else harness.os_error(40, "FilesystemLoop", "Too many levels of symbolic links"))
        not_utf8 = report(7, 63, 'dashboard.slint: Error { kind: InvalidData, message: '
                                 '"stream did not contain valid UTF-8" }')
        cases = [
            ("missing file", None, missing),
            ("directory in its place", os.mkdir, report(7, 63, f"dashboard.slint: {harness.IS_DIRECTORY}")),
            ("dangling link", lambda p: os.symlink(p + ".gone", p),
             report(7, 63, f"dashboard.slint: {harness.NO_FILE}")),
            ("link loop", lambda p: os.symlink(p, p), report(7, 63, f"dashboard.slint: {loop}")),
            ("invalid UTF-8 wins over present fragments", harness.content(b"for card-data / 3 \xff"), not_utf8),
            ("invalid UTF-8 on a later line", harness.content(b"for card-data / 3\n\xc0\xaf"), not_utf8),
            ("a lone surrogate is not UTF-8", harness.content(b"for card-data / 3 \xed\xa0\x80"), not_utf8),
            ("empty file", harness.content(b""), fragment1),
            ("both missing reports the first", harness.content(b"component X {}"), fragment1),
            ("fragment 1 missing", harness.content(b"x / 3"), fragment1),
            ("case-sensitive", harness.content(b"For card-data / 3"), fragment1),
            ("no space before 3", harness.content(b"for card-data /3"), fragment2),
        ]
        for label, make, captured in cases:
            with self.subTest(label):
                # One worker thread: the table order, and each name goes out when its case starts.
                r = self.run_in(make, ["--test-threads", "1"])
                self.assertEqual((r.status, r.stderr), (101, b""), r)
                # The other case is unaffected.
                self.assertMasked(r.stdout, ("\nrunning 2 tests\n"
                                             f"test {GRID} ... FAILED\n"
                                             f"test {DEFAULTS} ... ok\n"
                                             + harness.section("failures", [(GRID, captured)], [GRID])
                                             + harness.summary("FAILED", passed=1, failed=1)).encode())

    @unittest.skipIf(harness.WINDOWS, "Wine runs a program only as the owner of its prefix, root here, who "
                                      "reads a file whatever its mode: no file is unreadable to it")
    def test_unreadable_file_is_permission_denied(self):
        def make(path):
            harness.content(b"for card-data / 3")(path)
            os.chmod(path, 0)
        with harness.PackageDirectory(make) as cwd:
            os.chmod(os.path.join(cwd, "ui"), 0o755)
            # Root reads files whatever their mode: run as an unprivileged user.
            exe = harness.copy_executable(harness.EXE, cwd)
            r = harness.run_command(harness.AS_NOBODY + harness.command(exe), cwd=cwd)
        self.assertEqual(grid_block(r.stdout), report(
            7, 63, 'dashboard.slint: Os { code: 13, kind: PermissionDenied, message: "Permission denied" }'))

    @unittest.skipIf(harness.WINDOWS, harness.NO_THREAD_LIMIT)
    def test_checks_pass_when_worker_threads_are_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copytree(os.path.join(harness.ROOT, "ui"), os.path.join(tmp, "ui"))
            os.chmod(os.path.join(tmp, "ui"), 0o755)
            exe = harness.copy_executable(harness.EXE, tmp)
            r, _ = harness.run_thread_limited(exe, [], tmp, harness.clean_env(), 1)
            self.assertEqual((r.status, r.stderr), (0, b""), r)
            self.assertIn(f"test {GRID} ... ok\ntest {DEFAULTS} ... ok\n".encode(), r.stdout)


class LargeLayoutFile(harness.BlackBoxCase):
    SIZE = 1 << 30
    TAIL = b"\nfor card-data / 3\n"

    def write_layout(self, path):
        line = "// card filler \u00e9\u2014 \U0001f4ca text of the dashboard\n".encode()
        block = line * ((1 << 20) // len(line))
        block += b" " * ((1 << 20) - len(block))
        with open(path, "wb") as f:
            for _ in range(self.SIZE // len(block) - 1):
                f.write(block)
            f.write(block[:len(block) - len(self.TAIL)] + self.TAIL)

    def test_one_gibibyte_with_the_fragments_at_the_very_end(self):
        if harness.sanitizer(harness.EXE) == "thread":
            # Its shadow of every byte read would need several times the file in memory;
            # the plain and address-checked builds run this row.
            self.skipTest("needs about 6 GiB under the thread sanitizer")
        with harness.PackageDirectory() as cwd:
            free = shutil.disk_usage(cwd).free
            needed = self.SIZE + (256 << 20)
            if free < needed:
                self.fail(f"this row writes a 1 GiB file: {cwd} has {free >> 20} MiB free, needs {needed >> 20} MiB")
            os.mkdir(os.path.join(cwd, "ui"))
            path = os.path.join(cwd, "ui", "dashboard.slint")
            self.write_layout(path)
            self.assertEqual(os.path.getsize(path), self.SIZE)
            r, peak = harness.run_measured([harness.EXE, GRID, "--exact"], cwd=cwd)
        self.assertEqual((r.status, r.stderr), (0, b""), r)
        self.assertIn(f"test {GRID} ... ok\n".encode(), r.stdout)
        if not harness.sanitizer(harness.EXE):
            self.assertLess(peak, 2.5 * self.SIZE, f"peak RSS {peak >> 20} MiB")


class Reports(harness.BlackBoxCase):
    def test_passing_run_in_each_format(self):
        both = [(GRID, DEFAULTS), (DEFAULTS, GRID)]
        cases = [
            # Side by side the two results come in either order.
            ("pretty", [], ["\nrunning 2 tests\n" + "".join(f"test {name} ... ok\n" for name in order)
                            + harness.summary("ok", passed=2) for order in both]),
            ("terse", ["-q"], ["\nrunning 2 tests\n.." + harness.summary("ok", passed=2)]),
            ("json", [*JSON, "--test-threads", "1"],
             [harness.json_suite_start(2) + harness.json_test_start(GRID) + harness.json_test_ok(GRID)
              + harness.json_test_start(DEFAULTS) + harness.json_test_ok(DEFAULTS)
              + harness.json_suite_end("ok", passed=2)]),
            ("junit", [*JUNIT, "--test-threads", "1"],
             [harness.junit_document(f'<testcase classname="integration" name="{GRID}" time="0"/>'
                                     f'<testcase classname="integration" name="{DEFAULTS}" time="0"/>', tests=2)]),
        ]
        for fmt, args, expected in cases:
            with self.subTest(fmt):
                r = harness.dashboard(args, env=UNSTABLE)
                self.assertEqual((r.status, r.stderr), (0, b""), r)
                # Without --report-time the JUnit times are exactly 0: nothing to mask.
                self.assertIn((r.stdout if fmt == "junit" else harness.mask(r.stdout)).decode(), expected)

    def test_listing(self):
        r = harness.dashboard(["--list"])
        self.assertEqual((r.status, r.stdout, r.stderr),
                         (0, f"{GRID}: test\n{DEFAULTS}: test\n\n2 tests, 0 benchmarks\n".encode(), b""))

    def test_json_listing_points_at_each_name_in_the_source(self):
        r = harness.dashboard([*JSON, "--list"], env=UNSTABLE)
        self.assertEqual((r.status, r.stderr), (0, b""), r)
        first, *discovered, last = [json.loads(line) for line in r.stdout.decode().splitlines()]
        self.assertEqual(first, {"type": "suite", "event": "discovery"})
        self.assertEqual(last, {"type": "suite", "event": "completed", "tests": 2, "benchmarks": 0, "total": 2,
                                "ignored": 0})
        with open(os.path.join(harness.ROOT, SOURCE), encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.assertEqual([record["name"] for record in discovered], [GRID, DEFAULTS])
        for record in discovered:
            with self.subTest(record["name"]):
                line, start, end = record.pop("start_line"), record.pop("start_col"), record.pop("end_col")
                self.assertEqual(record.pop("end_line"), line)
                self.assertEqual(lines[line - 1][start - 1:end - 1], record["name"])
                self.assertEqual(record, {"type": "test", "event": "discovered", "name": record["name"],
                                          "ignore": False, "ignore_message": "", "source_path": SHOWN_SOURCE})

    def test_help_is_the_golden_text_with_the_dashboards_settings(self):
        r = harness.dashboard(["--help"])
        self.assertEqual((r.status, r.stdout, r.stderr), (0, harness.golden_help(harness.EXE), b""))
        self.assertIn(b"This can be overridden with the --no-capture flag or by setting the\n"
                      b"DASHBOARD_TEST_NO_CAPTURE environment variable to a value other than \"0\".\n", r.stdout)


if __name__ == "__main__":
    unittest.main()
