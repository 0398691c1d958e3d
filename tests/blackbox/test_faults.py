"""The fault table: the runner, in the synthetic suite, under broken streams, bad log
files, a thread limit, huge outputs and a kill, each with its exact streams and exit
status."""

import json
import os
import re
import signal
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

import harness

FIRST, SECOND = harness.FIRST, harness.SECOND
NOTE = harness.NOTE.encode()
UNSTABLE = harness.UNSTABLE_ENV
JSON = ["-Z", "unstable-options", "--format", "json"]
JUNIT = ["-Z", "unstable-options", "--format", "junit"]
LOGFILE_WARNING = b"warning: `--logfile` is deprecated"

FULL, CLOSED, BROKEN = harness.DISK_FULL, harness.CLOSED_STREAM, harness.BROKEN_PIPE

# Every way of reporting, for the rows that hold for all of them.
MODES = [
    ("pretty run", []),
    ("terse run", ["-q"]),
    ("json run", JSON),
    ("junit run", JUNIT),
    ("listing", ["--list"]),
    ("json listing", [*JSON, "--list"]),
]


def io_error(rendering: str) -> bytes:
    return f"error: io error when listing tests: {rendering}\n".encode()


def to_full_disk(args):
    with open("/dev/full", "wb") as sink:
        return harness.synth(args=args, env=UNSTABLE, stdout=sink)


def with_stdout_closed(args):
    return harness.run_command(["sh", "-c", 'exec "$0" "$@" >&-', *harness.command(harness.SYNTH, args)],
                               env=harness.synth_env(env=UNSTABLE))


def to_gone_reader(args):
    # The read end is closed before the program starts, so its first write fails.
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        return harness.synth(args=args, env=UNSTABLE, stdout=write_end)
    finally:
        os.close(write_end)


class StandardOutput(harness.BlackBoxCase):
    def assert_io_error(self, r, rendering):
        # A death by a signal would show as a negative status.
        self.assertEqual((r.status, r.stderr), (101, io_error(rendering)), r)

    def test_every_mode_on_every_broken_stream(self):
        streams = [("full disk", to_full_disk, FULL), ("closed", with_stdout_closed, CLOSED),
                   ("reader gone", to_gone_reader, BROKEN)]
        for stream, start, rendering in streams:
            for mode, args in MODES:
                with self.subTest(stream=stream, mode=mode):
                    self.assert_io_error(start(args), rendering)

    def test_reader_leaving_after_the_first_line(self):
        # More output follows than a pipe holds, so a later write must meet the closed end.
        big = "a|pass;b|bytes:4194304|fail:x"
        cases = [("pretty run", big, []), ("terse run", big, ["-q"]), ("json run", big, JSON),
                 ("listing", "q*150000|pass", ["--list"])]
        for mode, table, args in cases:
            with self.subTest(mode), tempfile.TemporaryFile() as err:
                proc = subprocess.Popen(harness.command(harness.SYNTH, args), env=harness.synth_env(table, UNSTABLE),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=err)
                first = proc.stdout.readline()
                proc.stdout.close()
                status = proc.wait(timeout=120)
                err.seek(0)
                self.assertTrue(first.endswith(b"\n"), first)
                self.assertEqual((status, err.read()), (101, io_error(BROKEN)))

    def test_closed_stdout_is_not_taken_by_the_log_file(self):
        # The log file is the first file opened: it must not become standard output.
        for mode, args in (("run", []), ("listing", ["--list"])):
            with self.subTest(mode), tempfile.TemporaryDirectory() as tmp:
                log = os.path.join(tmp, "run.log")
                r = with_stdout_closed([*args, "--logfile", log])
                self.assertEqual((r.status, r.stderr), (101, LOGFILE_WARNING + io_error(CLOSED)), r)
                with open(log, "rb") as f:
                    self.assertEqual(f.read(), b"")

    def test_closed_stderr_is_not_taken_by_the_log_file(self):
        # Uncaptured stderr writes and failure reports must not land in the log.
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "run.log")
            r = harness.run_command(["sh", "-c", 'exec "$0" "$@" 2>&-',
                                     *harness.command(harness.SYNTH, ["--no-capture", "--test-threads", "1",
                                                                      "--logfile", log])],
                                    env=harness.synth_env("a|eprint:to stderr\\n|fail:boom;b|pass"))
            self.assertEqual(r.status, 101, r)
            self.assertIn(b"test a ... FAILED\ntest b ... ok\n", r.stdout)
            with open(log, "rb") as f:
                self.assertEqual(f.read(), b"failed a\nok b\n")


class LogFileFaults(harness.BlackBoxCase):
    MODES = [("pretty run", ["--test-threads", "2"]), ("json run", [*JSON, "--test-threads", "2"]),
             ("listing", ["--list"]), ("json listing", [*JSON, "--list"])]

    def test_log_file_that_cannot_be_created(self):
        with tempfile.TemporaryDirectory() as tmp:
            cases = [
                ("missing directory", os.path.join(tmp, "missing", "run.log"), harness.NO_DIRECTORY),
                ("directory in its place", tmp, harness.IS_DIRECTORY),
            ]
            for label, path, rendering in cases:
                for mode, args in self.MODES:
                    with self.subTest(label, mode=mode):
                        r = harness.synth(args=[*args, "--logfile", path], env=UNSTABLE)
                        self.assertEqual((r.status, r.stdout, r.stderr),
                                         (101, b"", LOGFILE_WARNING + io_error(rendering)), r)

    def test_log_file_on_a_full_disk(self):
        # Creating the file succeeds; its first line fails, before that result reaches
        # standard output. What the report wrote before that stays as it was: in a JSON
        # listing the first two lines of the whole one.
        json_listing = harness.synth(args=[*JSON, "--list"], env=UNSTABLE).stdout.decode().splitlines(keepends=True)
        expected = {
            "pretty run": "\nrunning 2 tests\n",
            "json run": harness.json_suite_start(2) + harness.json_test_start(FIRST) + harness.json_test_start(SECOND),
            "listing": f"{FIRST}: test\n",
            "json listing": "".join(json_listing[:2]),
        }
        for mode, args in self.MODES:
            with self.subTest(mode):
                r = harness.synth(args=[*args, "--logfile", "/dev/full"], env=UNSTABLE)
                self.assertEqual((r.status, r.stdout.decode(), r.stderr),
                                 (101, expected[mode], LOGFILE_WARNING + io_error(FULL)), r)


class ThreadLimit(harness.BlackBoxCase):
    TABLE = "a|print:hello\\n;b|print:out\\n|fail:boom;c|ignore;d|pass"

    @unittest.skipIf(harness.WINDOWS, harness.NO_THREAD_LIMIT)
    def test_cases_run_on_the_main_thread_when_threads_are_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            exe = harness.copy_executable(harness.SYNTH, tmp)
            env = harness.synth_env(self.TABLE)
            args = ["--test-threads", "4", "--show-output"]
            results = ["test a ... ok", "test b ... FAILED", "test c ... ignored", "test d ... ok"]
            # The unlimited run is the control: there the failure report names the worker.
            for limit, thread in ((1, "main"), (None, "b")):
                with self.subTest(limit=limit):
                    r, pid = harness.run_thread_limited(exe, args, tmp, env, limit)
                    self.assertEqual((r.status, r.stderr), (101, b""), r)
                    out = harness.mask(r.stdout).decode()
                    lines = [line for line in out.splitlines() if " ... " in line]
                    # Run one by one on the main thread, the cases keep table order.
                    self.assertEqual(lines if limit else sorted(lines), results)
                    self.assertIn("\nsuccesses:\n\n---- a stdout ----\nhello\n\n", out)
                    self.assertRegex(out, r"\n---- b stdout ----\nout\n\nthread '" + thread
                                     + r"' \(\{TID\}\) panicked at tests/support/synthetic_suite\.cpp:\d+:\d+:\nboom\n")
                    self.assertIn("2 passed; 1 failed; 1 ignored; 0 measured;", out)
                    if limit:
                        tid = re.search(rb"thread 'main' \((\d+)\)", r.stdout).group(1)
                        self.assertEqual(int(tid), pid)


class HugeOutput(harness.BlackBoxCase):
    SIZE = 100 * 1000 * 1000
    TABLE = f"big|bytes:{SIZE}|fail:end"
    REPORT = re.compile(rb"\A\nthread 'big' \(\d+\) panicked at [^\n]+:\nend\n" + re.escape(NOTE) + rb"\Z")

    @staticmethod
    def console_block(stdout: bytes) -> bytes:
        start = stdout.index(b"---- big stdout ----\n") + len(b"---- big stdout ----\n")
        return stdout[start:stdout.index(b"\n\nfailures:\n    big\n", start)]

    @staticmethod
    def json_value(stdout: bytes) -> bytes:
        records = [json.loads(line) for line in stdout.splitlines()]
        [failed] = [r for r in records if r.get("event") == "failed" and r.get("name") == "big"]
        return failed["stdout"].encode()

    @staticmethod
    def junit_text(stdout: bytes) -> bytes:
        root = ElementTree.fromstring(stdout)
        return root.find(".//testcase[@name='big']/system-out").text.encode()

    def test_every_byte_reaches_the_report_in_bounded_memory(self):
        cases = [("pretty", [], self.console_block), ("terse", ["-q"], self.console_block),
                 ("json", JSON, self.json_value), ("junit", JUNIT, self.junit_text)]
        for fmt, args, captured in cases:
            with self.subTest(fmt):
                r, peak = harness.run_measured([harness.SYNTH, *args], env=harness.synth_env(self.TABLE, UNSTABLE))
                self.assertEqual((r.status, r.stderr), (101, b""), r.stderr)
                text = captured(r.stdout)
                self.assertTrue(text[:self.SIZE] == b"x" * self.SIZE, "the output's bytes differ")
                self.assertRegex(text[self.SIZE:], self.REPORT)
                if not harness.sanitizer(harness.SYNTH):
                    self.assertLess(peak, 3 * self.SIZE, f"peak RSS {peak >> 20} MiB")


class KilledRun(harness.BlackBoxCase):
    COUNT = 300
    # One case sleeps far longer than the test waits; the rest run past it on a second
    # worker, so the kill comes in the middle of the run, once they have all arrived.
    TABLE = f"a_sleeper|sleep:600000;q*{COUNT}|print:line\\n"

    def run_until_killed(self, args, tmp, complete):
        log = os.path.join(tmp, "run.log")
        out_path = os.path.join(tmp, "stdout")
        with open(out_path, "wb") as out:
            proc = subprocess.Popen(harness.command(harness.SYNTH, [*args, "--test-threads", "2", "--logfile", log]),
                                    env=harness.synth_env(self.TABLE, UNSTABLE), stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 120
            while not complete(out_path) and proc.poll() is None and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertIsNone(proc.poll(), "the run ended before the kill")
            self.assertTrue(complete(out_path), "the quick results did not all arrive in time")
        finally:
            proc.send_signal(signal.SIGKILL)
            proc.wait()
        self.assertEqual(proc.returncode, -signal.SIGKILL)
        with open(log, "rb") as f_log, open(out_path, "rb") as f_out:
            return f_log.read(), f_out.read()

    def expected_log(self):
        return b"".join(f"ok q_{i:05}\n".encode() for i in range(self.COUNT))

    @staticmethod
    def count_lines(path, marker):
        with open(path, "rb") as f:
            return f.read().count(marker)

    def test_json_stream_and_log_hold_every_delivered_result(self):
        with tempfile.TemporaryDirectory() as tmp:
            log, out = self.run_until_killed(
                [*JSON, "--show-output"], tmp, lambda p: self.count_lines(p, b'"event": "ok"') == self.COUNT)
        self.assertEqual(log, self.expected_log())
        self.assertTrue(out.endswith(b"\n"), out[-200:])
        # Each result arrives before the next case starts on the free worker.
        expected = [{"type": "suite", "event": "started", "test_count": self.COUNT + 1},
                    {"type": "test", "event": "started", "name": "a_sleeper"}]
        for i in range(self.COUNT):
            expected += [{"type": "test", "event": "started", "name": f"q_{i:05}"},
                         {"type": "test", "name": f"q_{i:05}", "event": "ok", "stdout": "line\n"}]
        self.assertEqual([json.loads(line) for line in out.splitlines()], expected)

    def test_pretty_report_and_log_hold_every_delivered_result(self):
        with tempfile.TemporaryDirectory() as tmp:
            log, out = self.run_until_killed(
                [], tmp, lambda p: self.count_lines(p, b" ... ok\n") == self.COUNT)
        self.assertEqual(log, self.expected_log())
        self.assertEqual(out, f"\nrunning {self.COUNT + 1} tests\n".encode()
                         + b"".join(f"test q_{i:05} ... ok\n".encode() for i in range(self.COUNT)))


if __name__ == "__main__":
    unittest.main()
