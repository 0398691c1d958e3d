"""The JSON event stream, the JUnit document and the log file, byte for byte where the
output is deterministic, and read back by real consumers (json, xmllint, junitparser)."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness

FIRST, SECOND = harness.FIRST, harness.SECOND
SOURCE = harness.source_path("tests/support/synthetic_suite.cpp")
SCHEMA = os.path.join(harness.ROOT, "tests", "reports", "data", "junit-10.xsd")
# junitparser comes from the distribution's package, for the distribution's Python.
SYSTEM_PYTHON = "/usr/bin/python3"

UNSTABLE_ENV = harness.UNSTABLE_ENV
JSON = ["-Z", "unstable-options", "--format", "json"]
JUNIT = ["-Z", "unstable-options", "--format", "junit"]
LOGFILE_WARNING = b"warning: `--logfile` is deprecated"


def synth(table, args, env=None, **kw):
    return harness.synth(table, args, env=env or UNSTABLE_ENV, **kw)


def run(args, env=None, **kw):
    """A run of the default table."""
    return synth(harness.TABLE, args, env, **kw)


suite_start, suite_end = harness.json_suite_start, harness.json_suite_end
test_start, test_ok = harness.json_test_start, harness.json_test_ok


def discovered(name, line):
    """A listed case of the synthetic suite, which says the case in place `line` of its
    table stands on that line of its source, from column 1 to just past its name."""
    return (f'{{ "type": "test", "event": "discovered", "name": "{name}", "ignore": false, '
            f'"ignore_message": "", "source_path": {json.dumps(SOURCE)}, "start_line": {line}, "start_col": 1, '
            f'"end_line": {line}, "end_col": {1 + len(name)} }}\n')


def listing_end(tests):
    return (f'{{ "type": "suite", "event": "completed", "tests": {tests}, "benchmarks": 0, '
            f'"total": {tests}, "ignored": 0 }}\n')


def records(stdout: bytes):
    """Every line as a JSON value, read strictly (UTF-8, no NaN or Infinity)."""
    def reject(name):
        raise ValueError(name)
    assert stdout.endswith(b"\n"), stdout
    return [json.loads(line, parse_constant=reject) for line in stdout.decode("utf-8").split("\n")[:-1]]


def by_name(recs, **fields):
    """The result records (R7), by case name."""
    return {r["name"]: r for r in recs if r.get("type") == "test" and "event" in r
            and r["event"] not in ("started", "timeout")}


def xmllint(*args, data: bytes):
    return subprocess.run(["xmllint", "--noout", *args, "-"], input=data, capture_output=True)


class ReportCase(harness.BlackBoxCase):
    def assertWellFormedJunit(self, data: bytes):
        self.assertEqual(data.count(b"\n"), 1, data)
        self.assertTrue(data.endswith(b"</testsuites>\n"), data)
        lint = xmllint(data=data)
        self.assertEqual((lint.returncode, lint.stderr), (0, b""))
        schema = xmllint("--schema", SCHEMA, data=data)
        self.assertEqual(schema.returncode, 0, schema.stderr)

    def junitparser_cases(self, data: bytes):
        """(suite counts, [(classname, name, failure type, failure message, system-out)])."""
        script = (
            "import json, sys, junitparser\n"
            "suite = list(junitparser.JUnitXml.fromstring(sys.stdin.buffer.read()))[0]\n"
            "cases = []\n"
            "for c in suite:\n"
            "    f = [r for r in c.result if isinstance(r, junitparser.Failure)]\n"
            "    cases.append([c.classname, c.name, f[0].type if f else None, f[0].message if f else None,"
            " c.system_out])\n"
            "print(json.dumps([[suite.tests, suite.failures, suite.skipped, suite.errors], cases]))\n")
        proc = subprocess.run([SYSTEM_PYTHON, "-c", script], input=data, capture_output=True)
        self.assertEqual(proc.returncode, 0, proc.stderr.decode(errors="replace"))
        return json.loads(proc.stdout)


class TwoCaseJson(ReportCase):
    def test_sequential_run(self):
        r = run([*JSON, "--test-threads", "1"])
        self.assertEqual((r.status, r.stderr), (0, b""), r)
        self.assertMasked(r.stdout, (suite_start(2) + test_start(FIRST) + test_ok(FIRST) + test_start(SECOND)
                                     + test_ok(SECOND) + suite_end("ok", passed=2)).encode())

    def test_parallel_run_starts_both_before_any_result(self):
        r = run(JSON)
        self.assertEqual((r.status, r.stderr), (0, b""), r)
        lines = harness.mask(r.stdout).decode().splitlines(keepends=True)
        self.assertEqual(lines[:3], [suite_start(2), test_start(FIRST), test_start(SECOND)])
        self.assertIn(lines[3:5], ([test_ok(FIRST), test_ok(SECOND)], [test_ok(SECOND), test_ok(FIRST)]))
        self.assertEqual(lines[5:], [suite_end("ok", passed=2)])
        self.assertIsInstance(records(r.stdout)[-1]["exec_time"], float)

    def test_listing(self):
        r = run([*JSON, "--list"])
        self.assertEqual((r.status, r.stderr), (0, b""), r)
        self.assertEqual(r.stdout.decode(), '{ "type": "suite", "event": "discovery" }\n'
                         + discovered(FIRST, 1) + discovered(SECOND, 2) + listing_end(2))

    def test_selecting_nothing(self):
        listing = run([*JSON, "--list", "--exact", "case"])
        self.assertEqual(listing.stdout.decode(), '{ "type": "suite", "event": "discovery" }\n' + listing_end(0))
        self.assertEqual(listing.status, 0)
        r = run([*JSON, "--exact", "case"])
        self.assertEqual(r.status, 0, r)
        self.assertMasked(r.stdout, (suite_start(0) + suite_end("ok", filtered=2)).encode())

    def test_report_time_adds_positional_times(self):
        r = run([*JSON, "--report-time"])
        self.assertEqual(r.status, 0, r)
        results = by_name(records(r.stdout))
        self.assertEqual(set(results), {FIRST, SECOND})
        for rec in results.values():
            self.assertIsInstance(rec["exec_time"], (int, float))
        self.assertNotRegex(r.stdout, rb'"exec_time": [0-9.]*e')


class TwoCaseJunit(ReportCase):
    def test_passing_run_is_one_line(self):
        r = run([*JUNIT, "--test-threads", "1"])
        self.assertEqual((r.status, r.stderr), (0, b""), r)
        self.assertEqual(r.stdout.decode(), harness.junit_document(
            f'<testcase classname="integration" name="{FIRST}" time="0"/>'
            f'<testcase classname="integration" name="{SECOND}" time="0"/>', tests=2))

    def test_parallel_run_is_valid(self):
        r = run([*JUNIT, "--report-time"])
        self.assertEqual(r.status, 0, r)
        self.assertWellFormedJunit(r.stdout)
        self.assertEqual(len(re.findall(rb'time="[0-9]+(\.[0-9]+)?"', r.stdout)), 2)

    def test_selecting_nothing(self):
        r = run([*JUNIT, "nothing_has_this_name"])
        self.assertEqual(r.status, 0, r)
        self.assertEqual(r.stdout.decode(), harness.junit_document("", tests=0))

    def test_listing_is_the_pretty_listing(self):
        r = run([*JUNIT, "--list"])
        self.assertEqual((r.status, r.stderr), (0, b""), r)
        self.assertEqual(r.stdout.decode(), f"{FIRST}: test\n{SECOND}: test\n\n2 tests, 0 benchmarks\n")


class SyntheticOutcomes(ReportCase):
    TABLE = ("a_pass|print:quiet\\n;b_fail|print:hi\\n|fail:boom;c_ignored|ignore_msg:not now;d_ignored|ignore;"
             "e_no_panic|should_panic;f_wrong|should_panic:needle|fail:say \"other\"")

    def test_json_records_per_outcome(self):
        r = synth(self.TABLE, [*JSON, "--test-threads", "1"])
        self.assertEqual(r.status, 101, r)
        recs = records(r.stdout)
        results = by_name(recs)
        self.assertEqual(results["a_pass"], {"type": "test", "name": "a_pass", "event": "ok"})
        self.assertEqual(results["b_fail"]["event"], "failed")
        self.assertTrue(results["b_fail"]["stdout"].startswith("hi\n\nthread 'b_fail' ("), results["b_fail"])
        self.assertIn("\nboom\n", results["b_fail"]["stdout"])
        self.assertEqual(results["c_ignored"], {"type": "test", "name": "c_ignored", "event": "ignored",
                                                "message": "not now"})
        self.assertEqual(results["d_ignored"], {"type": "test", "name": "d_ignored", "event": "ignored"})
        self.assertEqual(results["e_no_panic"], {
            "type": "test", "name": "e_no_panic", "event": "failed",
            "message": f"test did not panic as expected at {SOURCE}:5:1"})
        self.assertEqual(results["f_wrong"]["message"], 'panic did not contain expected string\n'
                         '      panic message: "say \\"other\\""\n expected substring: "needle"')
        end = recs[-1]
        self.assertEqual([end[k] for k in ("event", "passed", "failed", "ignored", "measured", "filtered_out")],
                         ["failed", 1, 3, 2, 0, 0])

    def test_show_output_adds_passing_output(self):
        r = synth(self.TABLE, [*JSON, "--show-output", "a_pass"])
        self.assertEqual(by_name(records(r.stdout))["a_pass"]["stdout"], "quiet\n")
        j = synth(self.TABLE, [*JUNIT, "--show-output", "a_pass"])
        self.assertIn(b'<testcase classname="unknown" name="a_pass" time="0"><system-out><![CDATA[quiet]]>&#xA;'
                      b'<![CDATA[]]></system-out></testcase>', j.stdout)

    def test_junit_document_per_outcome(self):
        r = synth(self.TABLE, [*JUNIT, "--test-threads", "1"])
        self.assertEqual(r.status, 101, r)
        self.assertWellFormedJunit(r.stdout)
        text = r.stdout.decode()
        self.assertIn('failures="3" tests="6" skipped="2" >', text)
        self.assertIn('<testcase classname="unknown" name="a_pass" time="0"/>', text)
        self.assertRegex(text, r'<testcase classname="unknown" name="b_fail" time="0"><failure type="assert"/>'
                               r"<system-out><!\[CDATA\[hi\]\]>&#xA;&#xA;<!\[CDATA\[thread 'b_fail' \(\d+\) "
                               r"panicked at [^<]*\]\]>&#xA;<!\[CDATA\[boom\]\]>&#xA;")
        self.assertIn('<testcase classname="unknown" name="f_wrong" time="0"><failure message="panic did not '
                      'contain expected string&#xA;      panic message: &quot;say \\&quot;other\\&quot;&quot;&#xA; '
                      'expected substring: &quot;needle&quot;" type="assert"/>', text)
        self.assertNotIn("c_ignored", text)
        counts, cases = self.junitparser_cases(r.stdout)
        self.assertEqual(counts, [6, 3, 2, 0])
        self.assertEqual([c[1] for c in cases], ["a_pass", "b_fail", "e_no_panic", "f_wrong"])
        self.assertEqual(cases[2][2:4], ["assert", f"test did not panic as expected at {SOURCE}:5:1"])

    def test_time_limit_failure(self):
        env = dict(UNSTABLE_ENV, SYNTH_TEST_TIME_UNIT="1,2")
        table = "slow|kind:unit|print:late\\n|busy:30"
        r = synth(table, [*JSON, "--ensure-time"], env=env)
        self.assertEqual(r.status, 101, r)
        rec = by_name(records(r.stdout))["slow"]
        self.assertGreaterEqual(rec.pop("exec_time"), 0.002)
        self.assertEqual(rec, {"type": "test", "name": "slow", "event": "failed", "stdout": "late\n",
                               "reason": "time limit exceeded"})
        j = synth(table, [*JUNIT, "--ensure-time"], env=env)
        self.assertEqual(j.status, 101, j)
        self.assertWellFormedJunit(j.stdout)
        self.assertRegex(j.stdout.decode(), r'<testcase classname="root" name="slow" time="0\.0[0-9]+">'
                                            r'<failure type="timeout"/></testcase><system-out/>')

    def test_unit_and_doctest_class_names(self):
        table = "mod::inner::check|kind:unit;top|kind:unit;guide - intro (line 3)|kind:doctest;it|kind:integration"
        r = synth(table, [*JUNIT, "--test-threads", "1"])
        self.assertEqual(r.status, 0, r)
        self.assertIn('<testcase classname="mod::inner" name="check" time="0"/>'
                      '<testcase classname="root" name="top" time="0"/>'
                      '<testcase classname="guide" name="intro (line 3)" time="0"/>'
                      '<testcase classname="integration" name="it" time="0"/>', r.stdout.decode())


class ShuffledRuns(ReportCase):
    TABLE = "case*6|pass"

    def test_seed_is_reported_only_when_shuffled(self):
        for args, env, seed in (
                ([], {}, None),
                (["--shuffle-seed", "18446744073709551615"], {}, 18446744073709551615),
                ([], {"SYNTH_TEST_SHUFFLE_SEED": "7"}, 7)):
            with self.subTest(args=args, env=env):
                r = synth(self.TABLE, [*JSON, "--test-threads", "1", *args], env=dict(UNSTABLE_ENV, **env))
                self.assertEqual(r.status, 0, r)
                self.assertEqual(r.stdout.decode().split("\n")[0] + "\n", suite_start(6, seed))
                self.assertEqual(set(by_name(records(r.stdout))), {f"case_{i:05}" for i in range(6)})

    def test_clock_seed_reproduces_the_order(self):
        r = synth(self.TABLE, [*JSON, "--test-threads", "1", "--shuffle"])
        first = records(r.stdout)
        seed = first[0]["shuffle_seed"]
        self.assertIsInstance(seed, int)
        again = synth(self.TABLE, [*JSON, "--test-threads", "1", "--shuffle-seed", str(seed)])
        order = [rec["name"] for rec in first if rec.get("event") == "started" and "name" in rec]
        self.assertEqual(order, [rec["name"] for rec in records(again.stdout)
                                 if rec.get("event") == "started" and "name" in rec])


class HostileText(ReportCase):
    # Names and output full of quotes, ampersands, line feeds, "]]>", "<?", control
    # characters and invalid UTF-8.
    TABLE = ("q\\x22uote & amp < lt|print:\\x1b[31mred\\x1b[0m ]]> <?xml?>\\n\\x01nul\\x0d\\n|fail:x]]>\\x01;"
             "bad\\xff\\xfeutf8\\x1b|print:\\xed\\xa0\\x80\\xc3\\n\\n<![CDATA[\\nend|return:msg \\x22\\x0b\\xef\\xbf\\xbe;"
             "line\\nfeed\\ttab\\x0dcr|kind:unit|print:]]]]>>|should_panic:\\x1b]]>")

    def test_json_lines_parse_and_read_back(self):
        r = synth(self.TABLE, [*JSON, "--test-threads", "1"])
        self.assertEqual(r.status, 101, r)
        recs = records(r.stdout)
        names = [rec["name"] for rec in recs if rec.get("event") == "started" and "name" in rec]
        self.assertEqual(names, ['q"uote & amp < lt', "bad\ufffd\ufffdutf8\x1b", "line\nfeed\ttab\rcr"])
        out = by_name(recs)['q"uote & amp < lt']["stdout"]
        self.assertTrue(out.startswith("\x1b[31mred\x1b[0m ]]> <?xml?>\n\x01nul\r\n"), out)
        self.assertNotRegex(r.stdout, rb"[\x00-\x09\x0b-\x1f\x7f]")
        self.assertIn(rb'"name": "q\"uote & amp < lt"', r.stdout)
        self.assertIn(rb"\u001b[31mred\u001b[0m", r.stdout)

    def test_junit_document_stays_well_formed(self):
        for args in ([], ["--show-output"]):
            with self.subTest(args=args):
                r = synth(self.TABLE, [*JUNIT, "--test-threads", "1", *args])
                self.assertEqual(r.status, 101, r)
                self.assertWellFormedJunit(r.stdout)
                counts, cases = self.junitparser_cases(r.stdout)
                self.assertEqual(counts, [3, 3, 0, 0])
                self.assertEqual([c[1] for c in cases], ['q"uote & amp < lt', "bad\ufffd\ufffdutf8\ufffd",
                                                         "line\nfeed tab cr"])
                self.assertTrue(cases[0][4].startswith("\ufffd[31mred\ufffd[0m ]]> <?xml?>\n\ufffdnul\n\n"),
                                cases[0][4])
                self.assertTrue(cases[1][4].startswith("\ufffd\ufffd\ufffd\ufffd\n\n<![CDATA[\nend"), cases[1][4])


class LogFile(ReportCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="reports_log_")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def log(self, name="run.log"):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_run_lines_with_and_without_times(self):
        path = os.path.join(self.dir, "run.log")
        with open(path, "wb") as f:
            f.write(b"older content that is longer than the new one\n" * 10)
        for args, line in (([], "ok {}\n"), (["--report-time"], "ok {} <{{T}}s>\n")):
            for fmt in (JSON, JUNIT, ["-Z", "unstable-options"]):
                with self.subTest(args=args, fmt=fmt):
                    r = run([*fmt, "--test-threads", "1", "--logfile", path, *args])
                    self.assertEqual((r.status, r.stderr), (0, LOGFILE_WARNING), r)
                    self.assertMasked(self.log(), (line.format(FIRST) + line.format(SECOND)).encode())

    def test_listing_lines(self):
        path = os.path.join(self.dir, "list.log")
        for fmt in (JSON, JUNIT):
            r = run([*fmt, "--list", "--logfile", path])
            self.assertEqual(r.status, 0, r)
            self.assertEqual(self.log("list.log"), f"test {FIRST}\ntest {SECOND}\n".encode())

    def test_result_words_and_raw_names(self):
        path = os.path.join(self.dir, "run.log")
        table = "a_fail|fail:x;b_ign|ignore_msg:why\\nnot;c_ign|ignore;d\\x1bodd\\xff|pass;e_wrong|should_panic"
        r = synth(table, [*JSON, "--test-threads", "1", "--logfile", path])
        self.assertEqual(r.status, 101, r)
        self.assertEqual(self.log(), b"failed a_fail\nignored: why\nnot b_ign\nignored c_ign\n"
                                     b"ok d\x1bodd\xff\nfailed: test did not panic as expected at "
                                     + f"{SOURCE}:5:1 e_wrong\n".encode())

    def test_missing_directory_ends_before_anything_is_written(self):
        path = os.path.join(self.dir, "missing", "run.log")
        for args in ([*JSON], [*JUNIT], [*JSON, "--list"], [*JUNIT, "--list"]):
            with self.subTest(args=args):
                r = run([*args, "--logfile", path])
                self.assertEqual(r.status, 101, r)
                self.assertEqual(r.stdout, b"")
                self.assertEqual(r.stderr, LOGFILE_WARNING + b"error: io error when listing tests: "
                                 + harness.NO_DIRECTORY.encode() + b"\n")


class WriteFailure(ReportCase):
    def test_full_output_ends_the_run_with_the_io_error(self):
        for fmt in (JSON, JUNIT, [*JSON, "--list"]):
            with self.subTest(fmt=fmt), open("/dev/full", "wb") as full:
                r = run(fmt, stdout=full)
                self.assertEqual(r.status, 101, r)
                self.assertEqual(r.stderr, f"error: io error when listing tests: {harness.DISK_FULL}\n".encode())


if __name__ == "__main__":
    unittest.main()
