"""Retries: a failed case runs again, and one that passes on a later attempt is reported
passed and flaky in every format. The synthetic suite's fail_first cases count their
attempts in a scratch directory, so the same cases serve whichever way a case runs."""

import json
import os
import shutil
import subprocess
import tempfile

import harness

SCHEMA = os.path.join(harness.ROOT, "tests", "reports", "data", "junit-10.xsd")
RETRIES = harness.PREFIX + "RETRIES"
# Passes, passes on its second attempt, fails every one of three.
TABLE = "steady|pass;wobbly|fail_first:1;broken|fail_first:9"
JSON = ["-Z", "unstable-options", "--format", "json"]
JUNIT = ["-Z", "unstable-options", "--format", "junit"]


class RetryCase(harness.BlackBoxCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="retries-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)

    def run_suite(self, args=(), retries="2", table=TABLE):
        """A run with a fresh attempt count."""
        for name in os.listdir(self.scratch):
            os.remove(os.path.join(self.scratch, name))
        env = harness.clean_env(**{harness.PREFIX + "UNSTABLE_FEATURES": "1", RETRIES: retries,
                                   "SYNTH_ATTEMPTS_DIR": self.scratch})
        return harness.synth(table, args, env=env)

    def attempts(self, name):
        with open(os.path.join(self.scratch, name + ".attempts")) as f:
            return int(f.read())


class PrettyAndTerse(RetryCase):
    def test_a_case_passing_on_its_second_attempt_is_flaky_and_one_failing_all_fails(self):
        for threads in ("1", "3"):
            with self.subTest(threads=threads):
                r = self.run_suite(["--test-threads", threads])
                self.assertEqual((r.status, r.stderr), (101, b""), r)
                self.assertEqual((self.attempts("wobbly"), self.attempts("broken")), (2, 3))
                out = harness.mask(r.stdout).decode()
                self.assertIn("test steady ... ok\n", out)
                self.assertIn("test wobbly ... ok (flaky: passed on attempt 2 of 3)\n", out)
                self.assertIn("test broken ... FAILED after 3 attempts\n", out)
                # One start each: the prefix written at a sequential start is not repeated.
                self.assertEqual(out.count("test wobbly ..."), 1)
                flaky = out[out.index("\nflaky:\n"):out.index("\nfailures:\n")]
                self.assertTrue(flaky.startswith("\nflaky:\n\n---- wobbly stdout (attempt 1) ----\nattempt 1\n"),
                                flaky)
                # The backtrace note goes with whichever case failed first.
                self.assertIn("attempt 1 failed\n", flaky)
                self.assertTrue(flaky.endswith("\n\nflaky:\n    wobbly\n"), flaky)
                failures = out[out.index("\nfailures:\n"):]
                for attempt in (1, 2):
                    self.assertIn(f"---- broken stdout (attempt {attempt}) ----\nattempt {attempt}\n", failures)
                self.assertIn("---- broken stdout ----\nattempt 3\n", failures)
                self.assertTrue(out.endswith(harness.summary("FAILED", passed=2, failed=1)
                                             .replace("; finished", "; 1 flaky; finished")), out)

    def test_terse_names_the_flaky_case_on_a_line_of_its_own(self):
        r = self.run_suite(["--format", "terse", "--test-threads", "1"])
        self.assertEqual(r.status, 101, r)
        self.assertTrue(r.stdout.startswith(
            b"\nrunning 3 tests\n. 1/3\nwobbly --- ok (flaky: passed on attempt 2 of 3)\n"
            b"broken --- FAILED after 3 attempts\n\nflaky:\n"), r.stdout)

    def test_without_retries_nothing_runs_again_and_nothing_says_flaky(self):
        for retries in (None, "0"):
            with self.subTest(retries=retries):
                r = self.run_suite(["--test-threads", "1"], retries=retries)
                self.assertEqual(r.status, 101, r)
                self.assertEqual((self.attempts("wobbly"), self.attempts("broken")), (1, 1))
                out = harness.mask(r.stdout).decode()
                self.assertNotIn("flaky", out)
                self.assertNotIn("attempt 1)", out)
                self.assertTrue(out.endswith(harness.summary("FAILED", passed=1, failed=2)), out)

    def test_an_invalid_setting_ends_the_run_before_it_starts(self):
        r = self.run_suite(retries="-1")
        self.assertEqual((r.status, r.stdout), (101, b""), r)
        self.assertIn(f"{RETRIES} is `-1`, should be a whole number of retries.\n".encode(), r.stderr)

    def test_fail_fast_ends_the_run_only_when_a_case_has_no_attempts_left(self):
        r = self.run_suite(["--test-threads", "1", "-Z", "unstable-options", "--fail-fast"],
                           table="wobbly|fail_first:1;broken|fail_first:9;never|pass")
        self.assertEqual(r.status, 101, r)
        out = r.stdout.decode()
        self.assertIn("test wobbly ... ok (flaky", out)
        self.assertIn("test broken ... FAILED after 3 attempts", out)
        self.assertNotIn("never", out)


class Machine(RetryCase):
    def test_json_marks_the_flaky_case_and_keeps_each_failed_attempt(self):
        r = self.run_suite([*JSON, "--test-threads", "2"])
        self.assertEqual(r.status, 101, r)
        recs = [json.loads(line) for line in r.stdout.decode().splitlines()]
        results = {rec["name"]: rec for rec in recs
                   if rec.get("type") == "test" and rec.get("event") in ("ok", "failed")}
        self.assertEqual([rec["name"] for rec in recs if rec.get("event") == "started"
                          and rec.get("type") == "test"].count("wobbly"), 1)
        self.assertNotIn("attempts", results["steady"])
        wobbly = results["wobbly"]
        self.assertEqual((wobbly["event"], wobbly["flaky"], wobbly["attempts"]), ("ok", True, 2))
        [failed] = wobbly["failed_attempts"]
        self.assertEqual(failed["event"], "failed")
        self.assertTrue(failed["stdout"].startswith("attempt 1\n"), failed)
        broken = results["broken"]
        self.assertNotIn("flaky", broken)
        self.assertEqual((broken["event"], broken["attempts"], len(broken["failed_attempts"])), ("failed", 3, 2))
        self.assertTrue(broken["stdout"].startswith("attempt 3\n"))
        self.assertEqual([a["stdout"][:10] for a in broken["failed_attempts"]], ["attempt 1\n", "attempt 2\n"])
        suite = recs[-1]
        self.assertEqual((suite["passed"], suite["failed"], suite["flaky"]), (2, 1, 1))

    def test_junit_has_flaky_and_rerun_failures_and_stays_schema_valid(self):
        r = self.run_suite([*JUNIT, "--test-threads", "2"])
        self.assertEqual(r.status, 101, r)
        lint = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, "-"], input=r.stdout,
                              capture_output=True)
        self.assertEqual(lint.returncode, 0, lint.stderr)
        doc = harness.mask(r.stdout).decode()
        self.assertIn('failures="1" tests="3"', doc)
        self.assertRegex(doc, r'<testcase classname="unknown" name="wobbly" time="\{T\}"><flakyFailure '
                              r'type="assert"><system-out><!\[CDATA\[attempt 1\]\]>&#xA;')
        self.assertRegex(doc, r'name="broken" time="\{T\}"><failure type="assert"/>'
                              r'<rerunFailure type="assert"><system-out><!\[CDATA\[attempt 1\]\]>'
                              r'.*<rerunFailure type="assert"><system-out><!\[CDATA\[attempt 2\]\]>')

    def test_the_log_line_names_the_attempts(self):
        log = os.path.join(self.scratch, "run.log")
        self.run_suite(["--test-threads", "1", "--logfile", log], table="wobbly|fail_first:1")
        with open(log) as f:
            self.assertEqual(f.read(), "ok (flaky: passed on attempt 2 of 3) wobbly\n")
