"""A report format and a record that a program adds (tests/support/reporters_suite.cpp):
chosen, listed and refused as the built-in formats are, fed beside the shown report,
and their errors ending the run as a failed write of the report does."""

import os
import unittest

import harness

REPORTERS = os.environ.get("DLT_REPORTERS", "")
ONE_THREAD = ["--test-threads", "1"]


def run(args=(), **settings):
    return harness.run(REPORTERS, list(args), env=harness.clean_env(**settings))


class UserFormat(unittest.TestCase):
    def test_shows_the_run_and_decides_the_status(self):
        for args, stdout, status in [
            (["--format", "tally"], b"+ passes\n- fails\n1 passed, 1 failed\n", 101),
            (["--format=tally", "passes"], b"+ passes\n1 passed, 0 failed\n", 0),
        ]:
            with self.subTest(args=args):
                result = run(args + ONE_THREAD)
                self.assertEqual((result.stdout, result.stderr, result.status), (stdout, b"", status))

    def test_is_offered_by_the_help_and_the_refusal(self):
        help_text = run(["--help"]).stdout.decode()
        self.assertIn("--format pretty|terse|json|junit|tally\n", help_text)
        self.assertIn("    junit = Output a JUnit document;\n"
                      "                        tally = Count the results\n", help_text)
        result = run(["--format", "Tally"])
        self.assertEqual(
            (result.stdout, result.stderr, result.status),
            (b"", b"error: argument for --format must be pretty, terse, json, junit or tally"
                  b" (was Tally)\n", 101))

    def test_lists_as_the_default_format_without_a_listing_of_its_own(self):
        result = run(["--format", "tally", "--list"])
        self.assertEqual((result.stdout, result.status),
                         (b"passes: test\nfails: test\n\n2 tests, 0 benchmarks\n", 0))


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
