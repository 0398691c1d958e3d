"""Each case in a process of its own (the ISOLATION setting set to `process`): a case
that crashes, exits or hangs costs that case alone, the run goes on, and a case that
passes or fails normally is reported byte for byte as with threads."""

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
from test_fault_endings import FAULTS, Reports, expected_results, fault_env

ISOLATION = os.environ.get("DLT_ISOLATION", "")
PREFIX = "ISOLATION_TEST_"
FORMATS = {
    "pretty": [],
    "json": ["-Z", "unstable-options", "--format", "json"],
    "junit": ["-Z", "unstable-options", "--format", "junit"],
}
NAMES = [f"case_{n:02}" for n in range(1, 21)]


def ended(sig, name, windows_code, windows_meaning):
    """How a case's process that a fault ended is named: on Windows by its exception."""
    if harness.WINDOWS:
        return f"the test's process crashed with exception 0x{windows_code:08X} ({windows_meaning})"
    return f"the test's process crashed with {sig.name} ({name})"


def exited(status):
    return f"the test's process exited with status {status} before the test finished"


SEGV = ended(signal.SIGSEGV, "segmentation fault", 0xC0000005, "access violation")
# An abort is told as such on Windows too.
ABORT = f"the test's process crashed with {signal.SIGABRT.name} (abort)"
# The four cases of the isolation suite that end their process, and how.
FAULTED = {"case_05": SEGV, "case_09": exited(0), "case_12": "timed out after 2 s", "case_15": ABORT}


def isolation_env(mark_dir=None, **settings):
    return harness.clean_env(**{PREFIX + "ISOLATION": "process", PREFIX + "UNSTABLE_FEATURES": "1",
                                PREFIX + "TIMEOUT": "2", "ISOLATION_SUITE_MARK": mark_dir, **settings})


def leftovers(token, within=5.0):
    """The processes whose environment holds token: those a run should have ended. A
    process the run killed may take a moment to go once the run has ended: a child of a
    killed child is reaped by whoever adopts it."""
    deadline = time.monotonic() + within
    while True:
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if token.encode() in f.read():
                        found.append(int(pid))
            except OSError:
                pass
        if not found or time.monotonic() >= deadline:
            return found
        time.sleep(0.05)


@unittest.skipUnless(ISOLATION, "DLT_ISOLATION names the isolation suite")
class CrashesExitsAndHangs(Reports):
    def test_every_case_is_reported_and_the_run_goes_on(self):
        for fmt, args in FORMATS.items():
            with self.subTest(format=fmt), tempfile.TemporaryDirectory() as tmp:
                marks, log = os.path.join(tmp, "marks"), os.path.join(tmp, "log.txt")
                os.mkdir(marks)
                r = harness.run(ISOLATION, [*args, "--test-threads=4", "--logfile", log],
                                env=isolation_env(marks), timeout=60)
                self.assertEqual(r.status, 101, r)
                self.assertEqual(sorted(os.listdir(marks)), NAMES)  # every case ran
                results = {name: ("failed", FAULTED[name]) if name in FAULTED else ("ok", None)
                           for name in NAMES}
                with open(log, "rb") as f:
                    self.check_log(f.read(), results)
                if fmt == "pretty":
                    self.check_pretty(r.stdout, results)
                elif fmt == "json":
                    self.check_json(r.stdout, results, (16, 4, 0))
                else:
                    self.check_junit(r.stdout, results)
                if not harness.WINDOWS:
                    self.assertEqual(leftovers(marks), [])  # the hung case's own child too

    def check_pretty(self, out, results):
        text = out.decode()
        for name, (verdict, message) in results.items():
            self.assertIn(f"test {name} ... {'ok' if verdict == 'ok' else 'FAILED'}\n", text)
            if message:
                # What the case printed before its end comes first.
                self.assertIn(f"---- {name} stdout ----\n{name} says hello\nnote: {message}\n", text)
        self.assertTrue(harness.mask(out).endswith(
            b"\ntest result: FAILED. 16 passed; 4 failed; 0 ignored; 0 measured; "
            b"0 filtered out; finished in {T}s\n\n"), text[-300:])

    def test_raw_writes_and_a_case_thread_are_captured(self):
        r = harness.run(ISOLATION, ["--show-output", "case_03", "case_07"], env=isolation_env())
        self.assertEqual(r.status, 0, r)
        # The Windows C runtime writes a descriptor in text mode: the case's own line ends.
        raw_end = b"\r\n" if harness.WINDOWS else b"\n"
        self.assertIn(b"---- case_03 stdout ----\ncase_03 says hello\nraw bytes to 1" + raw_end
                      + b"raw bytes to 2" + raw_end, r.stdout)
        self.assertIn(b"---- case_07 stdout ----\ncase_07 says hello\nfrom the case's thread\n",
                      r.stdout)
        self.assertEqual(r.stderr, b"")

    def test_fail_fast_starts_no_new_case_and_ends_those_running(self):
        with tempfile.TemporaryDirectory() as marks:
            r = harness.run(ISOLATION, ["-Z", "unstable-options", "--fail-fast", "--test-threads=2",
                                        "case_05", "case_12", "case_16"],
                            env=isolation_env(marks, **{PREFIX + "TIMEOUT": None}), timeout=30)
            self.assertEqual(r.status, 101, r)
            # case_12 starts beside case_05, and may be killed before it gets to run.
            self.assertIn(sorted(os.listdir(marks)), (["case_05"], ["case_05", "case_12"]))
            self.assertIn(b"test case_05 ... FAILED\n", r.stdout)
            if not harness.WINDOWS:
                self.assertEqual(leftovers(marks), [])

    @unittest.skipIf(harness.WINDOWS, "Wine ends a Windows program at once on SIGTERM")
    def test_an_interrupt_ends_the_children_and_completes_the_reports(self):
        for sig, name in ((signal.SIGINT, "interrupt"), (signal.SIGTERM, "termination request")):
            with self.subTest(signal=sig.name), tempfile.TemporaryDirectory() as marks:
                proc = subprocess.Popen(
                    harness.command(ISOLATION, [*FORMATS["json"], "--test-threads=2", "case_01", "case_12"]),
                    env=isolation_env(marks, **{PREFIX + "TIMEOUT": None}), stdin=subprocess.DEVNULL,
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                deadline = time.monotonic() + 20
                while not os.path.exists(os.path.join(marks, "case_12")) and time.monotonic() < deadline:
                    time.sleep(0.05)
                time.sleep(0.3)
                proc.send_signal(sig)
                out, _ = proc.communicate(timeout=30)
                self.assertEqual(proc.returncode, -sig)
                records = [json.loads(line) for line in out.decode().splitlines()]
                self.assertEqual((records[-1]["type"], records[-1]["event"]), ("suite", "failed"))
                self.assertIn({"type": "test", "name": "case_12", "event": "failed",
                               "message": f"the run was interrupted by {sig.name} ({name}) before this "
                                          "test finished",
                               "stdout": "case_12 says hello\n"}, records)
                self.assertEqual(leftovers(marks), [])


@unittest.skipUnless(FAULTS, "DLT_FAULTS names the fault suite")
class EveryEnding(Reports):
    """The fault suite's seventh case ends its process each way it can."""

    ENDINGS = {
        "segv": SEGV,
        "stack": ended(signal.SIGSEGV, "segmentation fault", 0xC00000FD, "stack overflow"),
        "thread_segv": SEGV,
        "abort": ABORT,
        "terminate": ABORT,
        "fpe": ended(signal.SIGFPE, "arithmetic error", 0xC0000094, "integer division by zero"),
        "ill": ended(signal.SIGILL, "illegal instruction", 0xC000001D, "illegal instruction"),
        "bus": ended(signal.SIGBUS, "bus error", 0xC0000006, "in-page error"),
        "exit0": exited(0),
        "exit3": exited(3),
        "thread_exit": exited(5),
        "quick_exit": exited(4),
        "_exit0": exited(0),  # no result, however it ended
    }

    def test_the_faulting_case_fails_by_its_ending_and_the_others_run(self):
        for fault, message in self.ENDINGS.items():
            with self.subTest(fault=fault):
                if harness.WINDOWS and fault == "quick_exit":
                    self.skipTest("the Windows C runtime the build links has no quick_exit()")
                self.check_all(lambda args: harness.run(
                    FAULTS, ["--test-threads=4", *args], timeout=60,
                    env=fault_env(fault, FAULT_TEST_ISOLATION="process", FAULT_SUITE_BESIDE_MS="100")),
                    expected_results(message, None), 101)

    def test_a_case_past_the_limit_is_killed_and_the_run_goes_on(self):
        self.check_all(lambda args: harness.run(
            FAULTS, ["--test-threads=4", *args], timeout=60,
            env=fault_env("hang", FAULT_TEST_ISOLATION="process", FAULT_TEST_TIMEOUT="1",
                          FAULT_SUITE_BESIDE_MS="100")),
            expected_results("timed out after 1 s", None), 101)


# Cases that end normally, in every way the synthetic suite has.
SAME_TABLE = ("a_pass|print:out\\n;b_fail|print:before\\n|eprint:err\\n|fail:boom;c_return|return:bad value;"
              "d_thread|thread_print:from a thread\\n;e_ignored|ignore;f_ignored|ignore_msg:later;"
              "g_should|should_panic:boom|fail:boom;h_should_not|should_panic;i_bench|bench;"
              "j_slow|kind:unit|sleep:120;k_pass")
# Every run below is on the unstable channel; "-Z unstable-options" comes once, first.
SYNTH_FORMATS = {"pretty": [], "terse": ["--format", "terse"], "json": ["--format", "json"],
                 "junit": ["--format", "junit"]}
# A benchmark's figures vary from run to run.
BENCH_FIGURES = re.compile(rb"[0-9.]+ ns/iter \(\+/- [0-9.]+\)|\"(median|deviation)\": [0-9.e+-]+")


def same_form(data: bytes) -> str:
    return BENCH_FIGURES.sub(b"{B}", harness.mask(data)).decode()


@unittest.skipUnless(harness.SYNTH, "DLT_SYNTH names the synthetic suite")
class SameBytesAsThreads(harness.BlackBoxCase):
    """A case that ends normally gives the same bytes in either mode, times aside."""

    ARGUMENTS = {
        "all, one at a time": ["--test-threads=1"],
        "all, with output shown": ["--test-threads=1", "--show-output"],
        "timed": ["--test-threads=1", "--report-time", "--ensure-time"],
        "filters": ["--test-threads=1", "pass", "fail"],
        "exact": ["--test-threads=1", "--exact", "a_pass", "pass"],
        "skip": ["--test-threads=1", "--skip", "ignored"],
        "ignored only": ["--test-threads=1", "--ignored"],
        "ignored too": ["--test-threads=1", "--include-ignored"],
        "shuffled": ["--test-threads=1", "--shuffle-seed", "7"],
        "fail-fast": ["--test-threads=1", "--fail-fast"],
        "benchmarks": ["--test-threads=1", "--bench"],
        "not captured": ["--test-threads=1", "--no-capture"],
    }

    def test_every_format_and_the_log(self):
        for fmt, fmt_args in SYNTH_FORMATS.items():
            for what, args in self.ARGUMENTS.items():
                with self.subTest(format=fmt, args=what), tempfile.TemporaryDirectory() as tmp:
                    runs = {}
                    for mode in ("thread", "process"):
                        log = os.path.join(tmp, mode + ".log")
                        r = harness.synth(SAME_TABLE, ["-Z", "unstable-options", *fmt_args, *args, "--logfile", log],
                                          env=dict(harness.UNSTABLE_ENV, SYNTH_TEST_ISOLATION=mode))
                        self.assertTrue(os.path.exists(log), r)
                        with open(log, "rb") as f:
                            runs[mode] = (r.status, same_form(r.stdout), same_form(r.stderr), same_form(f.read()))
                    self.assertEqual(runs["process"], runs["thread"])

    def test_sharding_and_the_engine_document(self):
        for index in ("0", "1"):
            with self.subTest(shard=index), tempfile.TemporaryDirectory() as tmp:
                xml = os.path.join(tmp, "out.xml")
                env = dict(harness.UNSTABLE_ENV, TEST_TOTAL_SHARDS="2", TEST_SHARD_INDEX=index,
                           XML_OUTPUT_FILE=xml)
                thread = harness.synth(SAME_TABLE, ["--test-threads=1"], env=env)
                with open(xml, "rb") as f:
                    thread_xml = f.read()
                process = harness.synth(SAME_TABLE, ["--test-threads=1"],
                                        env=dict(env, SYNTH_TEST_ISOLATION="process"))
                with open(xml, "rb") as f:
                    process_xml = f.read()
                self.assertEqual((process.status, harness.mask(process.stdout)),
                                 (thread.status, harness.mask(thread.stdout)))
                self.assertEqual(harness.mask(process_xml), harness.mask(thread_xml))
                ElementTree.fromstring(process_xml)


@unittest.skipUnless(harness.SYNTH, "DLT_SYNTH names the synthetic suite")
class Setting(harness.BlackBoxCase):
    def test_an_invalid_value_is_refused_before_anything_runs(self):
        for value in ("", "processes", "Thread", "1"):
            with self.subTest(value=value):
                r = harness.synth(args=["--test-threads=1"],
                                  env=harness.clean_env(SYNTH_TEST_ISOLATION=value))
                self.assertEqual((r.status, r.stdout), (101, b""))
                self.assertIn(f"SYNTH_TEST_ISOLATION is `{value}`, should be `thread` or `process`.\n"
                              .encode(), r.stderr)

    def test_thread_is_the_default(self):
        default = harness.synth(args=["--test-threads=1"])
        chosen = harness.synth(args=["--test-threads=1"], env=harness.clean_env(SYNTH_TEST_ISOLATION="thread"))
        self.assertEqual((chosen.status, harness.mask(chosen.stdout)), (default.status, harness.mask(default.stdout)))
