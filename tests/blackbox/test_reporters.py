"""Report formats and a record that a program adds (tests/support/reporters_suite.cpp):
chosen, listed and refused as the built-in formats are, fed beside the shown report,
seeing the run's settings, iterations and failure records, never deciding its status,
and their errors ending the run as a failed write of the report does."""

import os
import unittest

import harness

REPORTERS = os.environ.get("DLT_REPORTERS", "")
ONE_THREAD = ["--test-threads", "1"]


def run(args=(), **settings):
    return harness.run(REPORTERS, list(args), env=harness.clean_env(**settings))


class UserFormat(unittest.TestCase):
    def test_shows_the_run_whose_status_the_run_decides(self):
        for args, stdout, status in [
            (["--format", "tally"], b"+ passes\n- fails\n1 passed, 1 failed\n", 101),
            (["--format=tally", "passes"], b"+ passes\n1 passed, 0 failed\n", 0),
        ]:
            with self.subTest(args=args):
                result = run(args + ONE_THREAD)
                self.assertEqual((result.stdout, result.stderr, result.status), (stdout, b"", status))

    def test_is_offered_by_the_help_and_the_refusal(self):
        help_text = run(["--help"]).stdout.decode()
        self.assertIn("--format pretty|terse|json|junit|tally|failures|yes\n", help_text)
        self.assertIn("    junit = Output a JUnit document;\n"
                      "                        tally = Count the results;\n"
                      "                        failures = Show each failure's record;\n"
                      "                        yes = Report success\n", help_text)
        result = run(["--format", "Tally"])
        self.assertEqual(
            (result.stdout, result.stderr, result.status),
            (b"", b"error: argument for --format must be pretty, terse, json, junit, tally,"
                  b" failures or yes (was Tally)\n", 101))

    def test_lists_as_the_default_format_without_a_listing_of_its_own(self):
        result = run(["--format", "tally", "--list"])
        self.assertEqual((result.stdout, result.status),
                         (b"passes: test\nfails: test\n\n2 tests, 0 benchmarks\n", 0))


    def test_reporting_success_from_every_event_leaves_a_failed_run_failed(self):
        for args, status in [([], 101), (["passes"], 0)]:
            with self.subTest(args=args):
                result = run(["--format", "yes"] + args + ONE_THREAD)
                self.assertEqual((result.stdout, result.stderr, result.status), (b"", b"", status))

    def test_reads_the_settings_a_report_may_show(self):
        for args, line in [
            ([], b"run of 2: color auto, report-time off, prefix REPORTERS_TEST_\n"),
            (["--color", "always", "-Z", "unstable-options", "--report-time"],
             b"run of 2: color always, report-time on, prefix REPORTERS_TEST_\n"),
            (["--color=never"], b"run of 2: color never, report-time off, prefix REPORTERS_TEST_\n"),
        ]:
            with self.subTest(args=args):
                result = run(["--format", "failures"] + args + ONE_THREAD,
                             REPORTERS_TEST_UNSTABLE_FEATURES="1")
                self.assertEqual(result.status, 101, result)
                self.assertTrue(result.stdout.startswith(line), result)

    def test_sees_each_iteration_of_a_repeat(self):
        result = run(["--format", "failures", "passes"] + ONE_THREAD, REPORTERS_TEST_REPEAT="2")
        # The run names each iteration, then the format does.
        start = b"run of 1: color auto, report-time off, prefix REPORTERS_TEST_\n"
        first, second = b"iteration 1 of 2\n", b"iteration 2 of 2\n"
        self.assertEqual((result.stdout, result.stderr, result.status),
                         (first + first + start + b"iteration 1 of 2: 0 failed, passed\n" +
                          second + second + start + b"iteration 2 of 2: 0 failed, passed\n",
                          b"", 0))
        until = run(["--format", "failures", "--exact", "fails"] + ONE_THREAD,
                    REPORTERS_TEST_REPEAT="until-fail")
        self.assertEqual(until.status, 101)
        self.assertIn(b"iteration 1 until one fails\n", until.stdout)
        self.assertIn(b"iteration 1 until one fails: 1 failed, did not pass\n", until.stdout)
        self.assertNotIn(b"iteration 2", until.stdout)


# Needs the failure records that the execution fills in: each failure of `fails`, in
# order, with its own place, expression and operands, in thread and process mode.
class UserFormatRecords(unittest.TestCase):
    def test_prints_each_failure_from_its_record(self):
        source = r"(?:.*[/\\])?tests[/\\]support[/\\]reporters_suite\.cpp"
        expected = [
            rf"fails: check at {source}:23:5: value == 2 \[1 vs 2\]",
            rf"fails: check at {source}:24:5: value > 3 \[1 vs 3\]",
            rf"fails: other at {source}:25:5: value == 4 \[1 vs 4\]",
        ]
        for args, settings in [([], {}), (["--no-capture"], {}),
                               ([], {"REPORTERS_TEST_ISOLATION": "process"})]:
            with self.subTest(args=args, settings=settings):
                result = run(["--format", "failures"] + args + ONE_THREAD, **settings)
                lines = [line for line in result.stdout.decode().splitlines()
                         if line.startswith("fails: ")]
                self.assertEqual(len(lines), len(expected), result)
                for line, pattern in zip(lines, expected):
                    self.assertRegex(line, "^" + pattern + "$")


class UserRecord(unittest.TestCase):
    def test_is_fed_beside_the_report_after_its_line(self):
        # One thread: the report names each case as it starts and ends the line with
        # its result; the record's line follows.
        result = run(ONE_THREAD, REPORTERS_TEST_RECORD="on")
        self.assertEqual(result.status, 101)
        self.assertTrue(result.stdout.startswith(
            b"\nrunning 2 tests\ntest passes ... ok\nrecord: result passes\n"
            b"test fails ... FAILED\nrecord: result fails\n"), result)
        listing = run(["--list"], REPORTERS_TEST_RECORD="on")
        self.assertEqual(listing.stdout, b"passes: test\nrecord: listed passes\nfails: test\n"
                                         b"record: listed fails\n\n2 tests, 0 benchmarks\n")

    def test_keeps_out_of_a_report_that_owns_standard_output(self):
        json = ["-Z", "unstable-options", "--format", "json"]
        for args, stderr, status in [
            (json + ONE_THREAD, b"record: result passes\nrecord: result fails\n", 101),
            (json + ["--list"], b"record: listed passes\nrecord: listed fails\n", 0),
        ]:
            with self.subTest(args=args):
                result = run(args, REPORTERS_TEST_RECORD="on", REPORTERS_TEST_UNSTABLE_FEATURES="1")
                self.assertEqual((result.stderr, result.status), (stderr, status))
                self.assertNotIn(b"record:", result.stdout)

    def test_unset_changes_nothing(self):
        plain = run(["--list"])
        self.assertEqual((plain.stdout, plain.stderr, plain.status),
                         (b"passes: test\nfails: test\n\n2 tests, 0 benchmarks\n", b"", 0))
        self.assertNotIn(b"record:", run(ONE_THREAD).stdout)

    def test_errors_end_the_program_as_a_report_write_does(self):
        unmade = b"Kind(PermissionDenied)"
        broken = b'Error { kind: Other, message: "the record broke" }'
        for mode, args, stdout, error in [
            # A record that cannot be made ends the program before anything is shown.
            ("unmade", ONE_THREAD, b"", unmade),
            ("unmade", ["--list"], b"", unmade),
            # One whose write fails ends it at that write.
            ("broken", ONE_THREAD, b"\nrunning 2 tests\ntest passes ... ok\n", broken),
            ("broken", ["--list"], b"passes: test\n", broken),
        ]:
            with self.subTest(mode=mode, args=args):
                result = run(args, REPORTERS_TEST_RECORD=mode)
                self.assertEqual(
                    (result.stdout, result.stderr, result.status),
                    (stdout, b"error: io error when listing tests: " + error + b"\n", 101))


if __name__ == "__main__":
    unittest.main()
