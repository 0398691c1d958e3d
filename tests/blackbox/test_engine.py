"""What a test engine that splits a suite across processes sees: the shard pair, the
shard status file, the JUnit document it names and the premature-exit marker."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import harness
import test_reports

Z = ["-Z", "unstable-options"]
UNSTABLE = harness.UNSTABLE_ENV

# Every outcome a result line can show, and a case run as a test once.
TABLE = ("p*6|pass;f_fail|fail:boom;i_ign|ignore;s_panics|should_panic|fail:boom;"
         "k*4|kind:unit|print:out\\n;b_bench|bench;w_wrong|should_panic:never")


def result_lines(stdout: bytes):
    """(name, whole line) of each result line of a pretty run."""
    return re.findall(rb"^(test (\S+)(?: - should panic)? \.\.\. .*)$", harness.mask(stdout), re.M)


def listed(stdout: bytes):
    return re.findall(rb"^(\S+): (?:test|benchmark)$", stdout, re.M)


def summary_counts(stdout: bytes):
    """(passed, failed, ignored, filtered out) of a pretty run's closing line."""
    found = re.search(rb"(\d+) passed; (\d+) failed; (\d+) ignored; \d+ measured; (\d+) filtered out", stdout)
    return tuple(int(n) for n in found.groups())


def shard_env(total, index, env=None, **files):
    return dict(env or harness.clean_env(), TEST_TOTAL_SHARDS=str(total), TEST_SHARD_INDEX=str(index), **files)


class Shards(harness.BlackBoxCase):
    def selection(self, args=()):
        """The selection's names in table order, as an unsharded listing gives them."""
        r = harness.synth(TABLE, ["--list", *args])
        self.assertEqual(r.status, 0, r)
        return listed(r.stdout)

    def test_shards_split_the_selection_whatever_the_order(self):
        table_size = len(self.selection())
        for args, env in (([], None),
                          (["--skip", "k_", "--skip", "p_00001"], None),  # filtered before it is split
                          ([*Z, "--shuffle"], UNSTABLE),
                          ([*Z, "--skip", "p_00003"], dict(UNSTABLE, SYNTH_TEST_SHUFFLE="1"))):
            filters = [a for a in args if a not in Z and a != "--shuffle"]
            selection = self.selection(filters)
            whole = harness.synth(TABLE, ["--test-threads", "1", *args], env=env)
            self.assertEqual(whole.status, 101, whole)
            for total in (1, 2, 3, 7):
                with self.subTest(args=args, total=total):
                    lines = []
                    for index in range(total):
                        r = harness.synth(TABLE, ["--test-threads", "2", *args], env=shard_env(total, index, env))
                        self.assertIn(r.status, (0, 101), r)
                        self.assertEqual(r.stderr, b"", r)
                        mine = selection[index::total]
                        self.assertEqual(sorted(name for _, name in result_lines(r.stdout)), sorted(mine))
                        self.assertEqual(summary_counts(r.stdout)[3], table_size - len(mine))
                        lines += result_lines(r.stdout)
                    self.assertEqual(sorted(lines), sorted(result_lines(whole.stdout)))
                    names = [name for _, name in lines]
                    self.assertEqual(len(names), len(set(names)), names)

    def test_one_shard_of_one_is_the_whole_run(self):
        for args in ([], ["--skip", "p_"], ["--list"]):
            with self.subTest(args=args):
                whole = harness.synth(TABLE, ["--test-threads", "1", *args])
                one = harness.synth(TABLE, ["--test-threads", "1", *args], env=shard_env(1, 0))
                self.assertEqual((one.status, harness.mask(one.stdout), one.stderr),
                                 (whole.status, harness.mask(whole.stdout), whole.stderr))

    def test_a_listing_lists_its_shard(self):
        selection = self.selection()
        for total, index in ((3, 0), (3, 2), (7, 6), (30, 29)):
            with self.subTest(total=total, index=index):
                r = harness.synth(TABLE, ["--list"], env=shard_env(total, index))
                self.assertEqual(r.status, 0, r)
                self.assertEqual(listed(r.stdout), selection[index::total])

    def test_invalid_pairs_are_refused_before_anything_runs(self):
        both = "set both to run one shard, or neither"
        cases = [
            ({"TEST_TOTAL_SHARDS": "3"}, "TEST_TOTAL_SHARDS is set but TEST_SHARD_INDEX is not: " + both),
            ({"TEST_SHARD_INDEX": "0"}, "TEST_SHARD_INDEX is set but TEST_TOTAL_SHARDS is not: " + both),
            ({"TEST_TOTAL_SHARDS": "3", "TEST_SHARD_INDEX": "3"},
             "TEST_SHARD_INDEX must be below TEST_TOTAL_SHARDS (index 3, total 3)"),
            ({"TEST_TOTAL_SHARDS": "0", "TEST_SHARD_INDEX": "0"}, "TEST_TOTAL_SHARDS must not be 0"),
            ({"TEST_TOTAL_SHARDS": "two", "TEST_SHARD_INDEX": "0"},
             "TEST_TOTAL_SHARDS must be a number (error: invalid digit found in string)"),
            ({"TEST_TOTAL_SHARDS": "2", "TEST_SHARD_INDEX": " 1"},
             "TEST_SHARD_INDEX must be a number (error: invalid digit found in string)"),
            ({"TEST_TOTAL_SHARDS": "2", "TEST_SHARD_INDEX": ""},
             "TEST_SHARD_INDEX must be a number (error: cannot parse integer from empty string)"),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            files = {"TEST_SHARD_STATUS_FILE": os.path.join(tmp, "status"),
                     "XML_OUTPUT_FILE": os.path.join(tmp, "test.xml"),
                     "TEST_PREMATURE_EXIT_FILE": os.path.join(tmp, "premature")}
            for settings, message in cases:
                for args in ([], ["--list"], ["--logfile", os.path.join(tmp, "log")]):
                    with self.subTest(settings=settings, args=args):
                        r = harness.synth(TABLE, args, env=harness.clean_env(**settings, **files))
                        self.assertEqual((r.status, r.stdout, r.stderr), (101, b"", f"error: {message}\n".encode()))
                        self.assertEqual(os.listdir(tmp), [])


class EngineFiles(test_reports.ReportCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="engine_files_")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_status_file_is_touched_at_start(self):
        status = self.path("status")
        for args, table in (([], harness.TABLE), (["--list"], harness.TABLE), ([], "a|fail:x")):
            with self.subTest(args=args, table=table):
                if os.path.exists(status):
                    os.remove(status)
                r = harness.synth(table, args, env=shard_env(2, 1, TEST_SHARD_STATUS_FILE=status))
                self.assertIn(r.status, (0, 101), r)
                self.assertEqual(os.path.getsize(status), 0)
        # An existing file keeps its content and gets a new time.
        with open(status, "wb") as f:
            f.write(b"kept")
        os.utime(status, (1_000_000_000, 1_000_000_000))
        r = harness.synth(env=harness.clean_env(TEST_SHARD_STATUS_FILE=status))
        self.assertEqual(r.status, 0, r)
        with open(status, "rb") as f:
            self.assertEqual(f.read(), b"kept")
        self.assertGreater(os.path.getmtime(status), time.time() - 600)

    def test_files_that_cannot_be_made_end_the_program_before_any_output(self):
        missing = self.path("missing/file")
        not_found = f"error: io error when listing tests: {harness.NO_DIRECTORY}\n".encode()
        for variable in ("TEST_SHARD_STATUS_FILE", "XML_OUTPUT_FILE", "TEST_PREMATURE_EXIT_FILE"):
            with self.subTest(variable=variable):
                r = harness.synth(env=harness.clean_env(**{variable: missing}))
                self.assertEqual((r.status, r.stdout, r.stderr), (101, b"", not_found))

    def test_premature_exit_marker_lasts_until_a_normal_end(self):
        marker = self.path("premature")
        env = harness.clean_env(TEST_PREMATURE_EXIT_FILE=marker)
        for args, table, status in (([], harness.TABLE, 0), ([], "a|fail:x", 101), (["--list"], harness.TABLE, 0)):
            with self.subTest(args=args, table=table):
                r = harness.synth(table, args, env=env)
                self.assertEqual(r.status, status, r)
                self.assertFalse(os.path.exists(marker))
        # A run killed inside a case leaves it behind: it is there once the case runs.
        with subprocess.Popen(harness.command(harness.SYNTH), cwd=harness.ROOT,
                              env=harness.synth_env("slow|sleep:60000", env), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE) as proc:
            try:
                self.assertEqual(proc.stdout.readline(), b"\n")
                self.assertEqual(proc.stdout.readline(), b"running 1 test\n")
                self.assertTrue(os.path.exists(marker))
            finally:
                proc.send_signal(signal.SIGKILL)
                proc.communicate()
        self.assertTrue(os.path.exists(marker))
        # So does a run that ends on an error of its own report.
        os.remove(marker)
        with open("/dev/full", "wb") as full:
            r = harness.synth(env=env, stdout=full)
        self.assertEqual(r.status, 101, r)
        self.assertTrue(os.path.exists(marker))

    def test_xml_output_holds_the_shards_junit_document_beside_the_shown_report(self):
        xml = self.path("test.xml")
        table = "a_slow|sleep:60;b_fail|fail:boom;c_ign|ignore;d_ok|pass;e_ok|print:hidden"
        for shown in ([], ["-q"], [*Z, "--format", "json"], [*Z, "--format", "junit"],
                      [*Z, "--format", "json", "--report-time"], ["--show-output"]):
            with self.subTest(shown=shown):
                args = ["--test-threads", "1", *shown]
                plain = harness.synth(table, args, env=UNSTABLE)
                recorded = harness.synth(table, args, env=dict(UNSTABLE, XML_OUTPUT_FILE=xml))
                # Standard output is what it would be without the file.
                self.assertEqual((recorded.status, harness.mask(recorded.stdout), recorded.stderr),
                                 (plain.status, harness.mask(plain.stdout), plain.stderr))
                with open(xml, "rb") as f:
                    document = f.read()
                self.assertWellFormedJunit(document)
                counts, cases = self.junitparser_cases(document)
                self.assertEqual(counts, [5, 1, 1, 0])  # the ignored case is counted, with no element
                self.assertEqual([c[1] for c in cases], ["a_slow", "b_fail", "d_ok", "e_ok"])
                self.assertEqual(cases[1][2], "assert")
                self.assertEqual(cases[3][4], "hidden" if "--show-output" in shown else None)
                # Times are measured, not zero: the sleeping case took its 60 ms.
                times = dict(re.findall(rb'name="(\w+)" time="([0-9.]+)"', document))
                self.assertGreaterEqual(float(times[b"a_slow"]), 0.06)
                self.assertGreater(float(times[b"d_ok"]), 0)

    def test_a_shard_records_its_own_cases(self):
        selection = [f"c_{i:05}" for i in range(10)]
        for index in range(3):
            xml = self.path(f"shard{index}.xml")
            r = harness.synth("c*10|pass", [], env=shard_env(3, index, XML_OUTPUT_FILE=xml))
            self.assertEqual(r.status, 0, r)
            with open(xml, "rb") as f:
                document = f.read()
            self.assertWellFormedJunit(document)
            counts, cases = self.junitparser_cases(document)
            self.assertEqual(sorted(c[1] for c in cases), selection[index::3])
            self.assertEqual(counts, [len(selection[index::3]), 0, 0, 0])


if __name__ == "__main__":
    unittest.main()
