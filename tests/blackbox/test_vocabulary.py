"""The assertions and the printing of values, through a client written with them
(tests/support/vocabulary_suite.cpp): each case makes one assertion fail, and this
table holds the exact text of its failure."""

import json
import os
import re
import unittest

import harness

VOCABULARY = os.environ.get("DLT_VOCABULARY", "")
SOURCE = "tests/support/vocabulary_suite.cpp"
ENV = harness.clean_env(VOCAB_TEST_UNSTABLE_FEATURES="1")
JSON = ["-Z", "unstable-options", "--format", "json"]


def eq(left, right, op="=="):
    return f"assertion `left {op} right` failed\n  left: {left}\n right: {right}"


LONG = '"' + "x" * 5000 + '"'
LONG_SHOWN = LONG[:2048] + f" ... <{len(LONG) - 4096} bytes elided> ... " + LONG[-2048:]

# case -> the message of its (first) failure report.
MESSAGES = {
    "print_bool": eq("true", "false"),
    "print_integers": eq("-5", "18446744073709551615"),
    "print_double": eq("1.5", "2.5"),
    "print_shortest_floats": eq("0.30000000000000004", "0.1"),
    "print_infinity_and_nan": eq("-inf", "nan"),
    "print_char": eq("'a'", "'b'"),
    "print_char_escapes": eq("'\\n'", "'\\''"),
    "print_wide_chars": eq("'\u00e9'", "'\U0001F600'"),
    "print_pointers": eq("0x1000", "nullptr"),
    "print_nullptr": eq("nullptr", "nullptr", "!="),
    "print_null_c_string": eq("nullptr", '"abc"'),
    "c_strings_compare_by_text": eq('"abc"', '"abc"', "!="),
    "print_strings": eq('"tab\\there"', '"quote\\" and \\\\"'),
    "print_other_strings": eq('"caf\u00e9"', '"cafe"'),
    "print_enums": eq("1", "2"),
    "print_named_enums": eq("Red", "Green"),
    "print_bytes": eq("0x2a", "0xff"),
    "print_optionals": eq("optional(5)", "nullopt"),
    "print_variants": eq('variant(1: "x")', "variant(0: 3)"),
    "print_pairs_and_tuples": eq('(1, "one")', '(2, "two")'),
    "print_tuples": eq("(1, 'c', 2.5)", "(1, 'c', 3.5)"),
    "print_vectors": eq("[1, 2, 3]", "[1, 2]"),
    "print_maps_and_sets": eq('{"a": 1, "b": 2}', "{}"),
    "print_sets": eq("{1, 2}", "{3}"),
    "print_nested": eq('[optional((1, "a")), nullopt]', "[]"),
    "print_vector_of_bool": eq("[true, false]", "[]"),
    "print_arrays": eq("[1, 2, 3]", "[1, 2, 4]"),
    "print_durations": eq("15ms", "3s"),
    "print_other_durations": eq("2min", "1[1/3]s"),
    "print_paths": eq('"dir/file.txt"', '"other"'),
    "print_user_hook": eq("Hooked#1", "Hooked#2"),
    "print_user_stream": eq("Streamed<1>", "Streamed<2>"),
    "print_unprintable": eq("<unprintable vocab::Opaque of 12 bytes>", "<unprintable vocab::Opaque of 12 bytes>"),
    "print_long_values": eq(LONG_SHOWN, '"y"'),
    "require_comparison": "assertion failed: rows + 1 == 3\n  left: 2\n right: 3",
    "require_condition": "assertion failed: items.empty()",
    "require_logical": "assertion failed: a == 2 || a == 3",
    "require_message": "assertion failed: rows == 2: after inserting row 7 of t\n  left: 1\n right: 2",
    "require_eq_message": "assertion `left == right` failed: the count\n  left: 1\n right: 2",
    "require_ne": eq("4", "4", "!="),
    "require_lt_by_value": eq("1", "-1", "<"),
    "require_le": eq("3", "2", "<="),
    "require_gt": eq('"abc"', '"abd"', ">"),
    "require_ge": eq("1", "2", ">="),
    "require_near": "assertion `|left - right| <= tolerance` failed\n      left: 1\n     right: 1.2\n"
                    " tolerance: 0.1\ndifference: 0.19999999999999996",
    "require_near_nan": "assertion `|left - right| <= tolerance` failed\n      left: nan\n     right: 1\n"
                        " tolerance: 10\ndifference: nan",
    "require_approx": "assertion failed: 0.1 + 0.2 == runner::approx(0.31)\n  left: 0.30000000000000004\n"
                      " right: approx(0.31)",
    "require_approx_margin": "assertion failed: 1.0 == runner::approx(1.1).abs(0.05)\n  left: 1\n"
                             " right: approx(1.1, rel 1e-06, abs 0.05)",
    "require_throws": "expected `vocab::does_nothing()` to throw, but it threw nothing",
    "require_throws_as": 'expected `vocab::throws_runtime("boom")` to throw std::out_of_range, '
                         'but it threw std::runtime_error("boom")',
    "require_throws_as_nothing": "expected `vocab::does_nothing()` to throw std::out_of_range, "
                                 "but it threw nothing: parse must reject it",
    "require_throws_with": 'expected `vocab::throws_runtime("boom")` to throw with what() containing "bang", '
                           'but it threw std::runtime_error("boom")',
    "require_nothrow": "expected `throw 42` not to throw, but it threw int",
    "require_info": eq("0", "1") + "\n  info: row 3\n  info: attempt 0 of two",
    # Non-fatal checks: the first failure's report, then the case went on.
    "check_goes_on": eq("1", "2"),
    "check_in_started_thread": eq("1", "2", ">"),
    "require_in_started_thread": "assertion failed: false",
    "check_then_require": eq("1", "2"),
}

# Cases that fail by checks they went on after: the first message is the case's own.
RECORDED = {"check_goes_on", "check_in_started_thread", "require_in_started_thread", "check_then_require"}

REPORT = re.compile(r"\nthread '([^']*)' \(\d+\) panicked at ([^\n]*):\n")
NOTE = re.compile(r"note: run with `VOCAB_TEST_BACKTRACE=1` environment variable to display a backtrace\n")


def reports(output):
    """(thread, location, message) of every failure report in a case's output."""
    output = NOTE.sub("", output)
    found = []
    matches = list(REPORT.finditer(output))
    for i, match in enumerate(matches):
        end = matches[i + 1].start() if i + 1 < len(matches) else len(output)
        body = output[match.end():end]
        # The message ends with the report's line feed; what follows was printed after it.
        found.append((match.group(1), match.group(2), body))
    return found


def line_of(text):
    with open(os.path.join(harness.ROOT, SOURCE), encoding="utf-8") as f:
        source = f.read()
    return source.count("\n", 0, source.index(text)) + 1


@unittest.skipUnless(VOCABULARY, "DLT_VOCABULARY names the vocabulary client")
class Vocabulary(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = harness.run(VOCABULARY, JSON, env=ENV)
        cls.events = {}
        for line in cls.run_.stdout.decode("utf-8").splitlines():
            event = json.loads(line)
            if event["type"] == "test" and event["event"] != "started":
                cls.events[event["name"]] = event

    def test_every_failure_text(self):
        self.assertEqual(self.run_.status, 101)
        for name, message in MESSAGES.items():
            with self.subTest(name):
                event = self.events[name]
                self.assertEqual(event["event"], "failed")
                first = reports(event["stdout"])[0]
                self.assertTrue(first[2].startswith(message + "\n"), first[2])

    def test_location_is_the_assertion(self):
        _, location, _ = reports(self.events["print_double"]["stdout"])[0]
        line = line_of("REQUIRE_EQ(1.5, 2.5)")
        self.assertEqual(location, f"{harness.source_path(SOURCE)}:{line}:5")
        # Inside a loop and a scope of context, the assertion's own column.
        _, location, _ = reports(self.events["require_info"]["stdout"])[0]
        self.assertEqual(location, f"{harness.source_path(SOURCE)}:{line_of('REQUIRE_EQ(i, 1)')}:9")

    def test_non_fatal_checks_go_on_and_fail_the_case(self):
        for name in RECORDED:
            with self.subTest(name):
                self.assertEqual(self.events[name]["message"], MESSAGES[name])
        goes_on = self.events["check_goes_on"]["stdout"]
        self.assertEqual([r[2].split("\n")[0] for r in reports(goes_on)],
                         ["assertion `left == right` failed", "assertion failed: false"])
        self.assertTrue(goes_on.endswith("still running\n"))
        # A failure on a thread the case started is the case's, and the case goes on.
        for name in ("check_in_started_thread", "require_in_started_thread"):
            output = self.events[name]["stdout"]
            self.assertTrue(output.endswith("after the thread\n"), output)
            self.assertNotIn("not reached", output)
        # A fatal failure after a recorded one: both reported, the first is the case's.
        self.assertEqual(len(reports(self.events["check_then_require"]["stdout"])), 2)

    def test_passing_forms_pass(self):
        self.assertEqual(self.events["all_pass"]["event"], "ok")

    def test_skip_is_ignored_with_its_reason(self):
        self.assertEqual(self.events["skip_at_run_time"],
                         {"type": "test", "name": "skip_at_run_time", "event": "ignored", "message": "needs a GPU"})
        pretty = harness.run(VOCABULARY, ["skip_at_run_time"], env=ENV)
        self.assertEqual(pretty.status, 0)
        self.assertIn(b"test skip_at_run_time ... ignored, needs a GPU\n", pretty.stdout)
        self.assertIn(b"0 passed; 0 failed; 1 ignored;", pretty.stdout)
        junit = harness.run(VOCABULARY, ["-Z", "unstable-options", "--format", "junit", "skip_at_run_time"], env=ENV)
        self.assertRegex(junit.stdout, rb'<testsuite [^>]*skipped="1"')

    def test_every_case_is_in_the_table(self):
        listed = harness.run(VOCABULARY, ["--list"], env=ENV).stdout.decode().splitlines()
        names = {line[: -len(": test")] for line in listed if line.endswith(": test")}
        self.assertEqual(names, set(MESSAGES) | {"all_pass", "skip_at_run_time", "long_names_only"})
        self.assertEqual(self.events["long_names_only"]["event"], "ok")


if __name__ == "__main__":
    unittest.main()
