"""The case forms (fixtures, parameterised and typed cases) of a client written with the
public header alone (tests/support/forms_suite.cpp), and the refusal of a table in which
two cases share a name."""

import json
import os
import re
import unittest

import harness

FORMS = os.environ.get("DLT_FORMS", "")
DUPLICATE_CASES = os.environ.get("DLT_DUPLICATE_CASES", "")
DUPLICATE_ROWS = os.environ.get("DLT_DUPLICATE_ROWS", "")
SOURCE = "tests/support/forms_suite.cpp"
UNSTABLE = harness.clean_env(FORMS_TEST_UNSTABLE_FEATURES="1")
JSON = ["-Z", "unstable-options", "--format", "json"]

# Every case, in table order, and whether it passes.
CASES = [
    ("Journal::writes_first_entry", True),
    ("Journal::writes_another_first_entry", True),
    ("Journal::aborts_in_body", False),
    ("BrokenSetUp::never_runs", False),
    ("FailingTearDown::passes_its_body", False),
    ("FailingTearDown::aborts_in_body", False),
    ("adds::small", True),
    ("adds::wrong", False),
    ("adds::negative", True),
    ("is_even::0", True),
    ("is_even::1", True),
    ("is_even::2", False),
    ("starts_empty::std::string", True),
    ("starts_empty::std::vector<int>", True),
    ("starts_empty::std::string_view", True),
    ("fits_in_a_byte::char", True),
    ("fits_in_a_byte::int", False),
    ("fits_in_a_byte::celsius", False),
]


def source_text(path):
    with open(os.path.join(harness.ROOT, path), encoding="utf-8") as f:
        return f.read()


def site(path, text, after=""):
    """"line:column" (from 1) of the first `text` in the source file, past `after`."""
    source = source_text(path)
    start = source.index(text, source.index(after))
    line_start = source.rfind("\n", 0, start) + 1
    return f"{source.count(chr(10), 0, start) + 1}:{start - line_start + 1}"


def declared(path, spelled):
    """(line, column) of what a declaration spells after its "(", as a descriptor holds it."""
    line, column = map(int, site(path, f"({spelled}").split(":"))
    return line, column + 1


def panicked(name, text, message, after=""):
    """A panic's report in a case's output, its thread id masked; the call's column is
    that of its "("."""
    where = site(SOURCE, text, after)
    line, column = where.split(":")
    return (f"\nthread '{name}' ({{TID}}) panicked at {harness.source_path(SOURCE)}:{line}:"
            f"{int(column) + len(text) - 1}:\n{message}\n")


def outputs(stdout: bytes):
    """The JSON stream's result records, by name: (event, captured output), the thread
    ids masked and the backtrace note, which only the first panic of a run prints, left out."""
    results = {}
    for line in stdout.decode().splitlines():
        record = json.loads(line)
        if record.get("type") == "test" and record.get("event") in ("ok", "failed"):
            text = harness.mask(record.get("stdout", "").encode()).decode()
            results[record["name"]] = (record["event"], re.sub(r"note: run with `.*\n", "", text))
    return results


class Forms(harness.BlackBoxCase):
    def test_list_names_each_row_and_type_and_spans_the_declaration(self):
        r = harness.run(FORMS, ["--list"])
        self.assertEqual(r.status, 0, r)
        expected = "".join(f"{name}: test\n" for name, _ in CASES) + f"\n{len(CASES)} tests, 0 benchmarks\n"
        self.assertEqual(r.stdout.decode(), expected)

        r = harness.run(FORMS, ["--list", *JSON], env=UNSTABLE)
        spans = {rec["name"]: (rec["start_line"], rec["start_col"], rec["end_line"], rec["end_col"])
                 for rec in map(json.loads, r.stdout.decode().splitlines()) if rec.get("event") == "discovered"}
        # A fixture case spans "Fixture, name"; a row's or a type's case spans the declared name.
        for name, spelled in (("Journal::aborts_in_body", "Journal, aborts_in_body"),
                              ("adds::wrong", "adds"), ("is_even::0", "is_even"),
                              ("starts_empty::std::string_view", "starts_empty")):
            with self.subTest(name=name):
                line, column = declared(SOURCE, spelled)
                self.assertEqual(spans[name], (line, column, line, column + len(spelled)))

    def test_a_filter_selects_one_row_and_a_failing_row_is_named(self):
        r = harness.run(FORMS, ["--exact", "adds::wrong", "--test-threads", "1"])
        self.assertEqual(r.status, 101, r)
        text = harness.mask(r.stdout).decode()
        self.assertIn("running 1 test\ntest adds::wrong ... FAILED\n", text)
        line = site(SOURCE, "REQUIRE_EQ", "RUNNER_TEST_P(adds").split(":")[0]
        self.assertRegex(text, "---- adds::wrong stdout ----\n\nthread 'adds::wrong' \\({TID}\\) panicked at "
                         f"{re.escape(harness.source_path(SOURCE))}:{line}:[0-9]+:\n")
        self.assertIn("1 failed; 0 ignored; 0 measured; 17 filtered out", text)

        r = harness.run(FORMS, ["is_even::", "--test-threads", "1"])
        self.assertEqual(harness.mask(r.stdout).decode().count(" ... "), 3, r)

    def test_json_results_of_every_case(self):
        r = harness.run(FORMS, JSON, env=UNSTABLE)
        self.assertEqual(r.status, 101, r)
        events = {name: event for name, (event, _) in outputs(r.stdout).items()}
        self.assertEqual(events, {name: "ok" if passes else "failed" for name, passes in CASES})

    def test_fixture_set_up_body_and_tear_down_order(self):
        r = harness.run(FORMS, [*JSON, "--show-output", "--test-threads", "1", "Journal::", "FailingTearDown::",
                                "BrokenSetUp::"], env=UNSTABLE)
        self.assertEqual(r.status, 101, r)
        expected = {
            # Each case has a fresh fixture: both bodies count from 0.
            "Journal::writes_first_entry": ("ok", "set-up\nbody\ntear-down\n"),
            "Journal::writes_another_first_entry": ("ok", "set-up\nbody\ntear-down\n"),
            # The tear-down runs after the body aborted.
            "Journal::aborts_in_body": ("failed", "set-up\nbody\n" + panicked(
                "Journal::aborts_in_body", "runner::panic(", "body failed", "(Journal, aborts_in_body)")
                + "tear-down\n"),
            # An aborting set-up ends the case: no body, and no tear-down of an object never made.
            "BrokenSetUp::never_runs": ("failed", panicked(
                "BrokenSetUp::never_runs", "runner::panic(", "set-up failed", "BrokenSetUp()")),
            # A tear-down that may abort fails a case whose body passed ...
            "FailingTearDown::passes_its_body": ("failed", "body\ntear-down\n" + panicked(
                "FailingTearDown::passes_its_body", "runner::panic(", "tear-down failed", "~FailingTearDown()")),
            # ... and after a body that aborted, it still runs, its report beside the body's.
            "FailingTearDown::aborts_in_body": ("failed", "body\n" + panicked(
                "FailingTearDown::aborts_in_body", "runner::panic(", "body failed",
                "(FailingTearDown, aborts_in_body)") + "tear-down\n" + panicked(
                "FailingTearDown::aborts_in_body", "runner::panic(", "tear-down failed", "~FailingTearDown()")),
        }
        self.assertEqual(outputs(r.stdout), expected)


class DuplicateNames(harness.BlackBoxCase):
    def test_a_table_with_a_name_twice_is_refused_before_anything_runs(self):
        def where(path, spelled):
            return "{}:{}:{}".format(harness.source_path(path), *declared(path, spelled))
        declared_twice = [where(path, "declared_twice") for path in
                          ("tests/support/duplicate_cases.cpp", "tests/support/duplicate_cases_other.cpp")]
        # Both rows are cases of the one declaration.
        rows = where("tests/support/duplicate_rows.cpp", "reads")
        for exe, name, first, second in ((DUPLICATE_CASES, "declared_twice", *declared_twice),
                                         (DUPLICATE_ROWS, "reads::repeated", rows, rows)):
            for args in ([], ["--list"], ["--exact", name]):
                with self.subTest(name=name, args=args):
                    r = harness.run(exe, args)
                    self.assertEqual((r.status, r.stdout), (101, b""), r)
                    self.assertEqual(r.stderr.decode(),
                                     f"error: two tests are named `{name}`: {first} and {second}\n")


if __name__ == "__main__":
    unittest.main()
