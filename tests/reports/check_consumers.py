"""Feeds the reports that hostile_reports writes to real consumers: Python's json,
xmllint (well-formedness and the Jenkins xUnit JUnit schema) and junitparser, and
checks that every name, message and output reads back as written.

Usage: check_consumers.py <hostile_reports executable> <junit-10.xsd>
"""

import json
import math
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

GENERATOR = ""
SCHEMA = ""
OUT = ""

try:
    import junitparser
except ImportError:  # reported by the test that needs it
    junitparser = None


def setUpModule():
    global OUT
    OUT = tempfile.mkdtemp(prefix="hostile_reports_")
    subprocess.run([GENERATOR, OUT], check=True)


def tearDownModule():
    shutil.rmtree(OUT, ignore_errors=True)


def read_bytes(name):
    with open(f"{OUT}/{name}", "rb") as f:
        return f.read()


def manifest():
    rows = [json.loads(line) for line in read_bytes("manifest.jsonl").decode().splitlines()]
    for row in rows:
        for key in ("name", "output", "message", "ignore_message", "source_file", "class", "junit_name"):
            if row[key] is not None:
                row[key] = bytes.fromhex(row[key])
    return rows


def lossy(raw: bytes) -> str:
    return raw.decode("utf-8", "replace")


XML_FORBIDDEN = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]")


def xml_chars(raw: bytes) -> str:
    return XML_FORBIDDEN.sub("\ufffd", lossy(raw))


def attribute_as_read(raw: bytes) -> str:
    # A parser turns literal tabs and carriage returns in attribute values into spaces;
    # line feeds are written as references and survive.
    return xml_chars(raw).replace("\t", " ").replace("\r", " ")


def text_as_read(raw: bytes) -> str:
    # Line-end normalization turns every literal carriage return into a line feed.
    return xml_chars(raw).replace("\r", "\n")


def reject_constant(name):
    raise ValueError(f"not JSON: {name}")


def json_records(name):
    data = read_bytes(name)
    assert data.endswith(b"\n"), name
    records = []
    for line in data.decode("utf-8").split("\n")[:-1]:  # strict UTF-8
        assert line.startswith("{ ") and line.endswith(" }"), line
        records.append(json.loads(line, parse_constant=reject_constant))
    return records


class JsonStreams(unittest.TestCase):
    maxDiff = None

    def expected_result(self, row, shown):
        outcome = row["outcome"]
        if outcome == "bench":
            return {"type": "bench", "name": lossy(row["name"]), "median": 1234.5, "deviation": 1e23 - 1e-7,
                    "mib_per_second": self.index(row)}
        event = {"ok": "ok", "ignored": "ignored"}.get(outcome, "failed")
        record = {"type": "test", "name": lossy(row["name"]), "event": event}
        if row["timed"]:
            # Whole seconds plus nanoseconds / 1e9, as the reports compute it.
            nanos = self.index(row) * 123456789
            record["exec_time"] = nanos // 10**9 + (nanos % 10**9) / 1e9
        if row["output"] and (outcome != "ok" or shown):
            record["stdout"] = lossy(row["output"])
        if outcome == "failed_with_message":
            record["message"] = lossy(row["message"])
        elif outcome == "ignored" and row["ignore_message"] is not None:
            record["message"] = lossy(row["ignore_message"])
        elif outcome == "time_limit_exceeded":
            record["reason"] = "time limit exceeded"
        return record

    @staticmethod
    def index(row):
        return int(re.search(rb"(\d+)$", row["name"]).group(1))

    def test_results_read_back_with_and_without_shown_output(self):
        rows = manifest()
        for name, shown in (("run.jsonl", False), ("run_shown.jsonl", True)):
            records = json_records(name)
            for i, row in enumerate(rows):
                actual = records[3 + 3 * i]
                if row["outcome"] == "bench":
                    # An integral figure reads back as an int; its double is what counts.
                    actual = {k: float(v) if k in ("median", "deviation") else v for k, v in actual.items()}
                with self.subTest(name=name, row=i):
                    self.assertEqual(actual, self.expected_result(row, shown))

    def test_run_stream_order_and_events(self):
        rows = manifest()
        for name in ("run.jsonl", "run_shown.jsonl"):
            records = json_records(name)
            self.assertEqual(records[0], {"type": "suite", "event": "started", "test_count": len(rows), "shuffle_seed": 17})
            self.assertEqual(len(records), 2 + 3 * len(rows))
            for i, row in enumerate(rows):
                self.assertEqual(records[1 + 3 * i], {"type": "test", "event": "started", "name": lossy(row["name"])})
                self.assertEqual(records[2 + 3 * i], {"type": "test", "event": "timeout", "name": lossy(row["name"])})
            last = records[-1]
            self.assertEqual((last["type"], last["event"], last["filtered_out"]), ("suite", "failed", 3))
            self.assertEqual(last["passed"] + last["failed"] + last["ignored"] + last["measured"], len(rows))

    def test_listing(self):
        rows = manifest()
        records = json_records("listing.jsonl")
        self.assertEqual(records[0], {"type": "suite", "event": "discovery"})
        for row, record in zip(rows, records[1:-1]):
            self.assertEqual(record["name"], lossy(row["name"]))
            self.assertEqual(record["ignore_message"], lossy(row["ignore_message"] or b""))
            self.assertEqual(record["source_path"], lossy(row["source_file"]))
        self.assertEqual(records[-1]["total"], len(rows))


class JunitDocuments(unittest.TestCase):
    maxDiff = None
    DOCUMENTS = ("junit.xml", "junit_shown.xml", "junit_empty.xml")

    def test_one_line_each(self):
        for name in self.DOCUMENTS:
            data = read_bytes(name)
            self.assertEqual(data.count(b"\n"), 1, name)
            self.assertTrue(data.endswith(b"</testsuites>\n"), name)

    def test_well_formed_for_xmllint(self):
        for name in self.DOCUMENTS:
            proc = subprocess.run(["xmllint", "--noout", f"{OUT}/{name}"], capture_output=True)
            self.assertEqual((proc.returncode, proc.stderr), (0, b""), name)

    def test_valid_against_the_xunit_schema(self):
        for name in self.DOCUMENTS:
            proc = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, f"{OUT}/{name}"], capture_output=True)
            self.assertEqual(proc.returncode, 0, proc.stderr)

    def test_junitparser_reads_back_every_case(self):
        self.assertIsNotNone(junitparser, "python3-junitparser is not installed for " + sys.executable)
        rows = manifest()
        for name, shown in (("junit.xml", False), ("junit_shown.xml", True)):
            with self.subTest(name):
                xml = junitparser.JUnitXml.fromfile(f"{OUT}/{name}")
                suites = list(xml)
                self.assertEqual(len(suites), 1)
                suite = suites[0]
                self.assertEqual(suite.tests, len(rows))
                self.assertEqual(suite.errors, 0)
                self.assertEqual(suite.skipped, sum(r["outcome"] == "ignored" for r in rows))
                self.assertEqual(suite.failures,
                                 sum(r["outcome"] in ("failed", "failed_with_message", "time_limit_exceeded") for r in rows))
                cases = list(suite)
                written = [r for r in rows if r["outcome"] != "ignored"]
                self.assertEqual(len(cases), len(written))
                for row, case in zip(written, cases):
                    self.check_case(row, case, shown)

    def check_case(self, row, case, shown):
        outcome = row["outcome"]
        prefix = "benchmark::" if outcome == "bench" else ""
        self.assertEqual(case.classname, prefix + attribute_as_read(row["class"]), row)
        self.assertEqual(case.name, attribute_as_read(row["junit_name"]), row)
        self.assertTrue(math.isfinite(case.time) and case.time >= 0)
        failures = [r for r in case.result if isinstance(r, junitparser.Failure)]
        if outcome in ("ok", "bench"):
            self.assertEqual(failures, [])
        else:
            self.assertEqual(len(failures), 1)
            self.assertEqual(failures[0].type, "timeout" if outcome == "time_limit_exceeded" else "assert")
            self.assertEqual(failures[0].message,
                             attribute_as_read(row["message"]) if outcome == "failed_with_message" else None)
        writes_output = row["output"] and ((outcome == "ok" and shown) or outcome in ("failed", "failed_with_message"))
        self.assertEqual(case.system_out, text_as_read(row["output"]) if writes_output else None, row)

    def test_empty_run(self):
        self.assertIsNotNone(junitparser)
        suite = list(junitparser.JUnitXml.fromfile(f"{OUT}/junit_empty.xml"))[0]
        self.assertEqual((suite.tests, suite.failures, suite.skipped, len(list(suite))), (0, 0, 0, 0))


if __name__ == "__main__":
    GENERATOR, SCHEMA = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
