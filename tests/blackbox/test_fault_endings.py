"""Faults inside cases: the fault suite's seventh case crashes, calls exit(), hangs or
is interrupted while others run beside it. Every report stays complete and well
formed, the faulting case is a named failure, a case that never started is reported
as not run, and the exit status tells the fault. A child process the case forks never
writes the reports."""

import json
import os
import signal
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

import harness
from test_reports import ReportCase

FAULTS = os.environ.get("DLT_FAULTS", "")
UNSTABLE = {"FAULT_TEST_UNSTABLE_FEATURES": "1"}
FORMATS = {
    "pretty": [],
    "json": ["-Z", "unstable-options", "--format", "json"],
    "junit": ["-Z", "unstable-options", "--format", "junit"],
}
THREADS = ["--test-threads=4"]
SEVENTH, EIGHTH = "case_7_misbehaves", "case_8_beside"
EARLIER = {"case_1_passes": "ok", "case_2_fails": "failed", "case_3_passes": "ok",
           "case_4_passes": "ok", "case_5_passes": "ok", "case_6_passes": "ok"}


def crash_ending(sig, name, exception=None):
    """On Windows a fault is a structured exception, given as (code, meaning), and ends the
    process with that code; abort() keeps the C runtime's SIGABRT, and its status 3.
    The exit status and how the fault is named."""
    if harness.WINDOWS and exception:
        code, meaning = exception
        return harness.crash_status(sig, code), f"exception 0x{code:08X} ({meaning})"
    return harness.crash_status(sig, 3), f"{sig.name} ({name})"


def crash(sig, name, exception=None):
    status, what = crash_ending(sig, name, exception)
    return status, f"the test crashed with {what}", \
        f"the run ended before this test finished: a thread crashed with {what}"


def exit_call(call):
    return 101, f"the test called {call} while tests were running", \
        f"the run ended before this test finished: a thread called {call}"


# fault: (exit status, the seventh case's message, the eighth case's message)
ENDINGS = {
    "segv": crash(signal.SIGSEGV, "segmentation fault", (0xC0000005, "access violation")),
    "stack": crash(signal.SIGSEGV, "segmentation fault", (0xC00000FD, "stack overflow")),
    "thread_segv": crash(signal.SIGSEGV, "segmentation fault", (0xC0000005, "access violation")),
    "abort": crash(signal.SIGABRT, "abort"),
    "terminate": crash(signal.SIGABRT, "abort"),
    "fpe": crash(signal.SIGFPE, "arithmetic error", (0xC0000094, "integer division by zero")),
    "ill": crash(signal.SIGILL, "illegal instruction", (0xC000001D, "illegal instruction")),
    # The fault client raises an in-page error there, the nearest to a bus error.
    "bus": crash(signal.SIGBUS, "bus error", (0xC0000006, "in-page error")),
    "exit0": exit_call("exit(0)"),
    "exit3": exit_call("exit(3)"),
    "thread_exit": exit_call("exit(5)"),
    "quick_exit": exit_call("quick_exit()"),
}


def fault_env(fault, **settings):
    return harness.clean_env(FAULT_SUITE_FAULT=fault, **UNSTABLE, **settings)


def run_faults(fault, args=(), **settings):
    return harness.run(FAULTS, [*THREADS, *args], env=fault_env(fault, **settings), timeout=60)


class Reports(ReportCase):
    """Checks each report format for the same expected results."""

    def check_log(self, log: bytes, results):
        lines = log.decode().splitlines()
        self.assertEqual(len(lines), len(results), lines)
        for name, (verdict, message) in results.items():
            line = f"{verdict}: {message} {name}" if message else f"{verdict} {name}"
            self.assertIn(line, lines)

    def check_pretty(self, out: bytes, results, counts):
        text = out.decode()
        for name, (verdict, message) in results.items():
            if verdict == "ignored":
                self.assertIn(f"test {name} ... ignored, {message}\n", text)
                continue
            self.assertIn(f"test {name} ... {'ok' if verdict == 'ok' else 'FAILED'}\n", text)
            if message:
                self.assertIn(f"note: {message}\n", text)
        self.assertIn("thread 'case_2_fails'", text)  # an earlier failure keeps its details
        passed, failed, ignored = counts
        self.assertTrue(harness.mask(out).endswith(
            f"\ntest result: FAILED. {passed} passed; {failed} failed; {ignored} ignored; "
            f"0 measured; 0 filtered out; finished in {{T}}s\n\n".encode()), text[-200:])

    def check_json(self, out: bytes, results, counts):
        records = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual(records[-1]["type"], "suite")
        self.assertEqual(tuple(records[-1][key] for key in ("event", "passed", "failed", "ignored")),
                         ("failed", *counts))
        ended = {r["name"]: r for r in records
                 if r["type"] == "test" and r["event"] not in ("started", "timeout")}
        self.assertEqual(set(ended), set(results))
        for name, (verdict, message) in results.items():
            self.assertEqual(ended[name]["event"], verdict, name)
            self.assertEqual(ended[name].get("message"), message, name)

    def check_junit(self, out: bytes, results):
        self.assertWellFormedJunit(out)
        cases = {c.get("name"): c for c in ElementTree.fromstring(out).iter("testcase")}
        self.assertEqual(set(cases), set(results))
        for name, (verdict, message) in results.items():
            failure, skipped = cases[name].find("failure"), cases[name].find("skipped")
            self.assertEqual(failure is not None, verdict == "failed", name)
            self.assertEqual(skipped is not None, verdict == "ignored", name)
            if message:
                self.assertEqual((failure if failure is not None else skipped).get("message"),
                                 message, name)
        suite = ElementTree.fromstring(out).find("testsuite")
        self.assertEqual(int(suite.get("skipped")),
                         sum(1 for verdict, _ in results.values() if verdict == "ignored"))

    def check_all(self, run, results, status):
        """run(format_args, log_path) -> Result; every format with a log file."""
        counts = tuple(sum(1 for verdict, _ in results.values() if verdict == wanted)
                       for wanted in ("ok", "failed", "ignored"))
        for fmt, args in FORMATS.items():
            with self.subTest(format=fmt), tempfile.TemporaryDirectory() as tmp:
                log = os.path.join(tmp, "log.txt")
                r = run([*args, "--logfile", log])
                self.assertEqual(r.status, status, r)
                with open(log, "rb") as f:
                    self.check_log(f.read(), results)
                if fmt == "pretty":
                    self.check_pretty(r.stdout, results, counts)
                elif fmt == "json":
                    self.check_json(r.stdout, results, counts)
                else:
                    self.check_junit(r.stdout, results)


def expected_results(seventh_message, eighth_message):
    results = {name: (verdict, None) for name, verdict in EARLIER.items()}
    results[SEVENTH] = ("failed", seventh_message)
    results[EIGHTH] = ("failed", eighth_message) if eighth_message else ("ok", None)
    return results


@unittest.skipUnless(FAULTS, "DLT_FAULTS names the fault suite")
class CrashesAndExits(Reports):
    def test_every_fault_is_a_named_failure_in_complete_reports(self):
        for fault, (status, seventh, eighth) in ENDINGS.items():
            with self.subTest(fault=fault):
                if harness.WINDOWS and fault == "quick_exit":
                    self.skipTest("the Windows C runtime the build links has no quick_exit()")
                self.check_all(lambda args: run_faults(fault, args), expected_results(seventh, eighth),
                               status)

    def test_captured_output_of_the_faulting_case_is_kept(self):
        r = run_faults("terminate")
        self.assertEqual(r.status, harness.crash_status(signal.SIGABRT, 3))
        # The terminate report is part of the case's output, not the process's.
        self.assertIn(b"---- case_7_misbehaves stdout ----\nbefore the fault\n"
                      b"terminate called without an active exception\n"
                      b"note: the test crashed with SIGABRT (abort)\n", r.stdout)
        self.assertNotIn(b"terminate called", r.stderr)
        self.assertIn(b"---- case_8_beside stdout ----\nbeside output\n", r.stdout)

    def test_cases_that_never_started_are_reported_as_not_run(self):
        # One case at a time: the eighth has not started when the seventh ends the run.
        segv_status, segv = crash_ending(signal.SIGSEGV, "segmentation fault",
                                         (0xC0000005, "access violation"))
        for fault, status, reason in (
                ("segv", segv_status, f"not run: the run ended early: a thread crashed with {segv}"),
                ("exit3", 101, "not run: the run ended early: a thread called exit(3)")):
            with self.subTest(fault=fault):
                results = expected_results(ENDINGS[fault][1], None)
                results[EIGHTH] = ("ignored", reason)
                self.check_all(lambda args: harness.run(FAULTS, ["--test-threads=1", *args],
                                                        env=fault_env(fault), timeout=60),
                               results, status)

    @unittest.skipIf(harness.WINDOWS, harness.NO_THREAD_LIMIT)
    def test_an_exit_on_the_main_thread_is_reported_there(self):
        # With every thread refused, the cases run on the main thread, one by one.
        with tempfile.TemporaryDirectory() as tmp:
            exe = harness.copy_executable(FAULTS, tmp)
            r, _ = harness.run_thread_limited(exe, THREADS, tmp, fault_env("exit3"), 1)
        self.assertEqual(r.status, 101, r)
        out = harness.mask(r.stdout)
        self.assertIn(b"test case_7_misbehaves ... FAILED\n", out)
        self.assertIn(b"---- case_7_misbehaves stdout ----\nbefore the fault\n"
                      b"note: the test called exit(3) while tests were running\n", out)
        self.assertIn(b"test case_8_beside ... ignored, not run: the run ended early: a thread "
                      b"called exit(3)\n", out)  # never started
        self.assertTrue(out.endswith(b"\ntest result: FAILED. 5 passed; 2 failed; 1 ignored; "
                                     b"0 measured; 0 filtered out; finished in {T}s\n\n"), out)

    @unittest.skipIf(FAULTS and harness.sanitizer(FAULTS) == "thread",
                     "ThreadSanitizer holds a signal back until the thread it reached gets to a "
                     "point of synchronisation, and the main thread here waits for good on a lock "
                     "the crashed thread holds: the bounded wait's alarm can never be handled")
    def test_a_blocked_report_ends_by_the_signal_after_a_bounded_wait(self):
        # The case crashes holding the lock that every write to standard output takes.
        started = time.monotonic()
        r = run_faults("locked_streams", ["--no-capture"])
        self.assertEqual(r.status, harness.crash_status(signal.SIGSEGV, 0xC0000005), r)
        self.assertLess(time.monotonic() - started, 30)


@unittest.skipUnless(FAULTS, "DLT_FAULTS names the fault suite")
class Interrupts(Reports):
    def run_interrupted(self, sig, args):
        log = args[args.index("--logfile") + 1]
        proc = subprocess.Popen(harness.command(FAULTS, [*THREADS, *args]), env=fault_env("hang"), cwd=harness.ROOT,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        # Once the six earlier cases are delivered the seventh hangs and the eighth sleeps.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if os.path.exists(log):
                with open(log, "rb") as f:
                    if f.read().count(b"\n") >= 6:
                        break
            time.sleep(0.05)
        time.sleep(0.5)
        proc.send_signal(sig)
        proc.stdout, proc.stderr = proc.communicate(timeout=60)
        return harness.Result(proc)

    def test_interrupts_complete_the_reports_and_end_by_the_signal(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            name = {signal.SIGINT: "interrupt", signal.SIGTERM: "termination request",
                    signal.SIGHUP: "hangup"}[sig]
            message = f"the run was interrupted by {sig.name} ({name}) before this test finished"
            status = -sig
            with self.subTest(signal=sig.name):
                if harness.WINDOWS:
                    if sig != signal.SIGINT:
                        self.skipTest(f"Wine ends a Windows program at once on {sig.name}: no such event "
                                      "reaches it")
                    # Wine hands the program SIGINT as a console's Ctrl+C, which ends it
                    # with STATUS_CONTROL_C_EXIT.
                    message = "the run was interrupted by Ctrl+C (interrupt) before this test finished"
                    status = harness.crash_status(sig, 0xC000013A)
                self.check_all(lambda args: self.run_interrupted(sig, args),
                               expected_results(message, message), status)


@unittest.skipUnless(FAULTS, "DLT_FAULTS names the fault suite")
class TimeLimit(Reports):
    def test_a_case_past_the_limit_fails_and_the_run_goes_on(self):
        for threads in ("--test-threads=4", "--test-threads=1"):
            with self.subTest(threads=threads):
                results = expected_results("timed out after 1 s", None)
                self.check_all(lambda args: harness.run(
                    FAULTS, [threads, *args], env=fault_env("hang", FAULT_TEST_TIMEOUT="1",
                                                            FAULT_SUITE_BESIDE_MS="100")),
                    results, 101)

    def test_invalid_limits_are_refused_before_anything_runs(self):
        for value in ("0", "-1", "1.5", "ten", "", "99999999999999999999"):
            with self.subTest(value=value):
                r = harness.run(FAULTS, THREADS, env=fault_env("none", FAULT_TEST_TIMEOUT=value))
                self.assertEqual(r.status, 101)
                self.assertEqual(r.stdout, b"")
                self.assertIn(f"FAULT_TEST_TIMEOUT is `{value}`, should be a positive whole "
                              f"number of seconds.\n".encode(), r.stderr)

    def test_without_the_setting_a_slow_case_is_waited_for(self):
        r = harness.run(FAULTS, THREADS, env=fault_env("none", FAULT_SUITE_BESIDE_MS="1500"))
        self.assertEqual(r.status, 101)  # the second case fails, every other passes
        self.assertIn(b"test case_8_beside ... ok\n", r.stdout)


@unittest.skipUnless(FAULTS, "DLT_FAULTS names the fault suite")
@unittest.skipIf(harness.WINDOWS, "Windows has no fork()")
class ForkedChildren(ReportCase):
    """A child process the case forks copies the run's half-written reports: only the run
    finishes them, and the child ends with a status that tells how it left the case."""

    # fault: how the parent saw its child end
    CHILDREN = {
        "fork_return": "exited with 0",
        "fork_fail": "exited with 101",
        "fork_exit": "exited with 7",
        "fork_segv": f"ended by signal {int(signal.SIGSEGV)}",
        "fork_thread": "exited with 0",
    }

    def test_only_the_run_writes_its_reports(self):
        for fault, ending in self.CHILDREN.items():
            for fmt, args in FORMATS.items():
                with self.subTest(fault=fault, format=fmt), tempfile.TemporaryDirectory() as tmp:
                    log = os.path.join(tmp, "log.txt")
                    r = run_faults(fault, [*args, "--exact", SEVENTH, "--show-output",
                                           "--logfile", log])
                    self.assertEqual(r.status, 0, r)
                    with open(log, "rb") as f:
                        self.assertEqual(f.read(), f"ok {SEVENTH}\n".encode())
                    self.assertIn(f"forked child {ending}\n", self.only_output(fmt, r.stdout))

    def only_output(self, fmt, out: bytes) -> str:
        """The case's captured output, from the one and only report of its run."""
        if fmt == "pretty":
            self.assertEqual(out.count(b"\ntest result: "), 1, out)
            return out.decode()
        if fmt == "json":
            records = [json.loads(line) for line in out.decode().splitlines()]
            finals = [x for x in records if x["type"] == "suite" and x["event"] != "started"]
            self.assertEqual([x["event"] for x in finals], ["ok"], records)
            return next(x["stdout"] for x in records if x.get("event") == "ok" and x["type"] == "test")
        self.assertEqual(out.count(b"<?xml"), 1, out)
        self.assertWellFormedJunit(out)
        return ElementTree.fromstring(out).find("testsuite/testcase/system-out").text


@unittest.skipUnless(FAULTS, "DLT_FAULTS names the fault suite")
class StandardOutputOwnership(ReportCase):
    """Bytes that bypass capture go to standard error under the JSON and JUnit formats."""

    BYPASSES = {
        "fd_write": (b"direct bytes\n", []),
        "late_print": (b"printed late\n", []),
        "none": (b"first output\n", ["--no-capture"]),
    }

    def test_machine_read_reports_keep_standard_output_to_themselves(self):
        for fault, (text, extra) in self.BYPASSES.items():
            for fmt in ("json", "junit"):
                with self.subTest(fault=fault, format=fmt):
                    r = run_faults(fault, [*FORMATS[fmt], *extra], FAULT_SUITE_BESIDE_MS="1500")
                    self.assertEqual(r.status, 101, r)
                    self.assertNotIn(text, r.stdout)
                    self.assertIn(text, r.stderr)
                    if fmt == "json":
                        records = [json.loads(line) for line in r.stdout.decode().splitlines()]
                        self.assertEqual(records[-1]["type"], "suite")
                    else:
                        self.assertWellFormedJunit(r.stdout)

    def test_the_console_formats_keep_such_bytes_on_standard_output(self):
        for fault, (text, extra) in self.BYPASSES.items():
            with self.subTest(fault=fault):
                r = run_faults(fault, extra, FAULT_SUITE_BESIDE_MS="1500")
                self.assertIn(text, r.stdout)
                self.assertNotIn(text, r.stderr)


class InputFaults(harness.BlackBoxCase):
    def test_a_fifo_as_layout_file_fails_the_check_at_once(self):
        with harness.PackageDirectory(lambda path: os.mkfifo(path)) as package:
            r = harness.dashboard(cwd=package, timeout=30)
        self.assertEqual(r.status, 101, r)
        # Wine shows a Windows program a FIFO as what Windows has in its place, a pipe.
        kind = b"a pipe" if harness.WINDOWS else b"a FIFO"
        self.assertIn(b'Error { kind: InvalidInput, message: "not a regular file but ' + kind + b'" }',
                      r.stdout)

    def test_a_log_file_on_standard_output_leaves_the_report_whole(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "out.txt")
            with open(path, "wb") as out:
                r = harness.synth(args=["--test-threads=1", "--logfile", "/dev/stdout"], stdout=out)
            with open(path, "rb") as f:
                written = f.read()
        plain = harness.synth(args=["--test-threads=1"])
        self.assertEqual(r.status, 0)
        self.assertTrue(harness.mask(written).startswith(harness.mask(plain.stdout)), written)


if __name__ == "__main__":
    unittest.main()
