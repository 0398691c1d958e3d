"""Repeated runs: SYNTH_TEST_REPEAT runs the selection N times, or until an iteration
fails, each iteration a run of its own in every report, every report still one valid
thing; unset, nothing changes (the rest of the suite holds every byte)."""

import json
import os
import re
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import harness
from test_reports import ReportCase

FAULTS = os.environ.get("DLT_FAULTS", "")
PREFIX = harness.PREFIX
TABLE = "alpha|print:a\\n;beta|print:b\\n"
# beta fails the third time it runs: in the third iteration.
FLAKY_TABLE = "alpha|pass;beta|fail_on_run:3"
MACHINE = {
    "json": ["-Z", "unstable-options", "--format", "json"],
    "junit": ["-Z", "unstable-options", "--format", "junit"],
}


def repeat_env(value, **settings):
    return harness.clean_env(**{PREFIX + "REPEAT": value, PREFIX + "UNSTABLE_FEATURES": "1"},
                             **settings)


def synth(value, table=TABLE, args=(), **settings):
    return harness.synth(table, ["--test-threads=1", *args], env=repeat_env(value, **settings))


def check_junit(case, document: bytes, counts):
    """One schema-valid document, a <testsuite> per iteration, numbered from 0, with its
    (tests, failures)."""
    case.assertEqual(document.count(b"<?xml"), 1, document)
    case.assertWellFormedJunit(document)
    suites = ElementTree.fromstring(document).findall("testsuite")
    case.assertEqual([s.get("id") for s in suites], [str(i) for i in range(len(counts))])
    case.assertEqual([(int(s.get("tests")), int(s.get("failures"))) for s in suites], counts)


class Iterations(ReportCase):
    def test_console_formats_name_each_iteration_before_its_run(self):
        for args, result_line in (([], b"test alpha ... ok\n"), (["-q"], b"..")):
            with self.subTest(args=args):
                r = synth("3", args=args)
                self.assertEqual(r.status, 0, r)
                runs = harness.mask(r.stdout).split(b"\nrunning 2 tests\n")
                self.assertEqual([part.endswith(f"iteration {i} of 3\n".encode())
                                  for i, part in enumerate(runs[:-1], 1)], [True] * 3, r.stdout)
                self.assertTrue(r.stdout.startswith(b"iteration 1 of 3\n"), r.stdout)
                self.assertEqual(r.stdout.count(result_line), 3)
                self.assertEqual(r.stdout.count(b"test result: ok. 2 passed; 0 failed"), 3)

    def test_machine_reports_hold_every_iteration_in_one_valid_report(self):
        with tempfile.TemporaryDirectory() as tmp:
            xml_file, log = os.path.join(tmp, "engine.xml"), os.path.join(tmp, "log.txt")
            for fmt, args in MACHINE.items():
                with self.subTest(format=fmt):
                    r = synth("3", args=[*args, "--logfile", log], XML_OUTPUT_FILE=xml_file)
                    self.assertEqual(r.status, 0, r)
                    self.assertNotIn(b"iteration", r.stdout + r.stderr)
                    if fmt == "json":
                        records = [json.loads(line) for line in r.stdout.decode().splitlines()]
                        suites = [x["event"] for x in records if x["type"] == "suite"]
                        self.assertEqual(suites, ["started", "ok"] * 3)
                    else:
                        check_junit(self, r.stdout, [(2, 0)] * 3)
                    with open(xml_file, "rb") as f:
                        check_junit(self, f.read(), [(2, 0)] * 3)
                    with open(log, "rb") as f:
                        self.assertEqual(f.read(), b"ok alpha\nok beta\n" * 3)

    def test_every_iteration_runs_and_a_failed_one_fails_the_run(self):
        r = synth("4", FLAKY_TABLE)
        self.assertEqual(r.status, 101, r)
        self.assertEqual(r.stdout.count(b"test result: "), 4)
        self.assertEqual(r.stdout.count(b"test result: FAILED. 1 passed; 1 failed"), 1)
        self.assertIn(b"---- beta stdout ----", r.stdout)
        self.assertNotIn(b"stopped at", r.stdout)

    def test_a_fault_still_closes_the_shared_document(self):
        if not FAULTS:
            self.skipTest("DLT_FAULTS names the fault suite")
        env = harness.clean_env(FAULT_TEST_REPEAT="3", FAULT_TEST_UNSTABLE_FEATURES="1",
                                FAULT_SUITE_FAULT="exit3")
        r = harness.run(FAULTS, ["--test-threads=4", *MACHINE["junit"]], env=env, timeout=60)
        self.assertEqual(r.status, 101, r)
        check_junit(self, r.stdout, [(8, 3)])


class UntilFail(ReportCase):
    def test_stops_at_the_failing_iteration_and_names_it(self):
        r = synth("until-fail", FLAKY_TABLE)
        self.assertEqual(r.status, 101, r)
        self.assertIn(b"iteration 3 (until one fails)\n", r.stdout)
        self.assertNotIn(b"iteration 4", r.stdout)
        self.assertEqual(r.stdout.count(b"test result: "), 3)
        self.assertTrue(harness.mask(r.stdout).endswith(
            b"finished in {T}s\n\n\nstopped at iteration 3, which failed\n"), r.stdout[-300:])

    def test_shuffled_iterations_get_seeds_of_their_own_and_the_failing_one_is_named(self):
        r = synth("until-fail", FLAKY_TABLE, ["-Z", "unstable-options", "--shuffle"])
        self.assertEqual(r.status, 101, r)
        seeds = re.findall(rb"running 2 tests \(shuffle seed: (\d+)\)\n", r.stdout)
        self.assertEqual(len(seeds), 3, r.stdout)
        self.assertEqual(len(set(seeds)), 3, seeds)
        self.assertTrue(r.stdout.endswith(b"\nstopped at iteration 3, which failed (shuffle seed: "
                                          + seeds[-1] + b")\n"), r.stdout[-300:])

    def test_machine_formats_name_it_on_standard_error(self):
        for fmt, args in MACHINE.items():
            with self.subTest(format=fmt):
                r = synth("until-fail", FLAKY_TABLE, args)
                self.assertEqual(r.status, 101, r)
                self.assertIn(b"stopped at iteration 3, which failed\n", r.stderr)
                if fmt == "junit":
                    check_junit(self, r.stdout, [(2, 0), (2, 0), (2, 1)])


class InvalidValues(harness.BlackBoxCase):
    def test_an_invalid_value_ends_the_run_before_anything_is_written(self):
        for value in ("0", "-1", "1.5", "three", "", "until_fail", "UNTIL-FAIL",
                      "99999999999999999999"):
            with self.subTest(value=value):
                r = synth(value)
                self.assertEqual(r.status, 101)
                self.assertEqual(r.stdout, b"")
                self.assertIn(f"{PREFIX}REPEAT is `{value}`, should be a positive integer or "
                              f"`until-fail`.\n".encode(), r.stderr)

    def test_a_listing_never_reads_it(self):
        r = synth("nonsense", args=["--list"])
        self.assertEqual(r.status, 0, r)


if __name__ == "__main__":
    unittest.main()
