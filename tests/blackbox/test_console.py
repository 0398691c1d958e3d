"""The pretty and terse console reports, compared byte for byte (times and thread ids masked)."""

import os
import re
import select
import subprocess
import time
import unittest

import harness

FIRST, SECOND = harness.FIRST, harness.SECOND
NOTE = harness.NOTE
SYNTH_SOURCE = harness.source_path("tests/support/synthetic_suite.cpp")
summary, section = harness.summary, harness.section

COLOR_ENV = harness.clean_env(TERM="xterm-256color")
# Lets -Z unstable-options through.
UNSTABLE = {"SYNTH_TEST_UNSTABLE_FEATURES": "1"}
SGR = {"green": "32", "red": "31", "yellow": "33", "cyan": "36"}


def masked(data: bytes) -> str:
    """Masks times and thread ids, and the synthetic suite's abort locations."""
    data = re.sub(rb"panicked at " + re.escape(SYNTH_SOURCE.encode()) + rb":\d+:\d+:",
                  b"panicked at {LOC}:", harness.mask(data))
    return data.decode("utf-8", "replace")


def synth_report(name, message):
    return f"\nthread '{name}' ({{TID}}) panicked at {{LOC}}:\n{message}\n{NOTE}"


def colored_words(data: bytes):
    """Every coloured text with its colour code, in order."""
    return [(code.decode(), text.decode()) for code, text in
            re.findall(rb"\x1b\[(\d+)m(.*?)\x1b\[0m", data)]


def run_on_terminal(args, env, table=harness.TABLE):
    """Runs the synthetic suite with stdout on a pseudo-terminal."""
    master, slave = os.openpty()
    proc = subprocess.Popen(harness.command(harness.SYNTH, args), cwd=harness.ROOT,
                            env=harness.synth_env(table, env), stdin=subprocess.DEVNULL, stdout=slave,
                            stderr=subprocess.PIPE)
    os.close(slave)
    out = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO once the child has closed the terminal
            break
        if not chunk:
            break
        out += chunk
    os.close(master)
    proc.wait(timeout=120)
    proc.stderr.close()
    return out.replace(b"\r\n", b"\n"), proc.returncode


class DefaultRun(harness.BlackBoxCase):
    def test_default_run_prints_both_results_in_completion_order(self):
        r = harness.synth()
        self.assertEqual(r.status, 0, r)
        self.assertEqual(r.stderr, b"")
        lines = [f"test {FIRST} ... ok\n", f"test {SECOND} ... ok\n"]
        expected = ["\nrunning 2 tests\n" + a + b + summary("ok", passed=2)
                    for a, b in (lines, lines[::-1])]
        self.assertIn(masked(r.stdout), expected)


class SingleThreadedPrefix(harness.BlackBoxCase):
    """With one worker the name prefix, and each terse character, shows while the case runs."""

    def first_bytes_while_running(self, args, marker):
        env = harness.synth_env("quick|pass;slow|sleep:3000")
        proc = subprocess.Popen(harness.command(harness.SYNTH, ["--test-threads", "1", *args]), cwd=harness.ROOT,
                                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        try:
            seen = b""
            deadline = time.monotonic() + 60
            while marker not in seen and time.monotonic() < deadline:
                ready, _, _ = select.select([proc.stdout], [], [], 1)
                if ready:
                    chunk = os.read(proc.stdout.fileno(), 4096)
                    if not chunk:
                        break
                    seen += chunk
            running = proc.poll() is None
            rest = proc.stdout.read()
        finally:
            proc.wait(timeout=120)
            proc.stdout.close()
        return seen, running, seen + rest

    def test_pretty_prefix_goes_out_when_the_case_starts(self):
        seen, running, whole = self.first_bytes_while_running([], b"test slow ... ")
        self.assertTrue(seen.endswith(b"test slow ... "), seen)
        self.assertTrue(running, "the prefix came only after the case had ended")
        self.assertEqual(masked(whole), "\nrunning 2 tests\ntest quick ... ok\ntest slow ... ok\n"
                         + summary("ok", passed=2))

    def test_terse_character_goes_out_at_once(self):
        seen, running, whole = self.first_bytes_while_running(["-q"], b".")
        self.assertTrue(running, "the first result character waited for the next case")
        self.assertEqual(masked(whole), "\nrunning 2 tests\n..\ntest result: ok. 2 passed; 0 failed; 0 ignored; "
                         "0 measured; 0 filtered out; finished in {T}s\n\n")


class PrettyForms(harness.BlackBoxCase):
    def test_mode_labels_ignore_messages_and_failure_notes(self):
        r = harness.synth("sp|should_panic;cf|compile_fail;nr|no_run;im|ignore_msg:not on CI;ig|ignore|should_panic",
                          ["--test-threads", "1"])
        self.assertEqual(r.status, 101, r)
        note = f"note: test did not panic as expected at {SYNTH_SOURCE}:1:1"
        self.assertEqual(masked(r.stdout),
                         "\nrunning 5 tests\n"
                         "test sp - should panic ... FAILED\n"
                         "test cf - compile fail ... ok\n"
                         "test nr - compile ... ok\n"
                         "test im ... ignored, not on CI\n"
                         "test ig ... ignored\n"
                         + section("failures", [("sp", note)], ["sp"])
                         + summary("FAILED", passed=2, failed=1, ignored=2))

    def test_show_output_lists_successes_with_output_decoded(self):
        r = harness.synth(r"b_talks|print:hello\n;a_quiet|pass;c_bytes|print:ok \xff\xe2\x82 end",
                          ["--show-output", "--test-threads", "1"])
        self.assertEqual(r.status, 0, r)
        self.assertEqual(masked(r.stdout),
                         "\nrunning 3 tests\n"
                         "test b_talks ... ok\ntest a_quiet ... ok\ntest c_bytes ... ok\n"
                         + section("successes", [("b_talks", "hello\n"), ("c_bytes", "ok \ufffd\ufffd end")],
                                   ["b_talks", "a_quiet", "c_bytes"])
                         + summary("ok", passed=3))

    def test_failures_keep_arrival_order_and_sort_the_names(self):
        r = harness.synth(r"zz|fail:last;aa|print:partial\n|fail:first;mm|pass", ["--test-threads", "1"])
        self.assertEqual(r.status, 101, r)
        self.assertEqual(masked(r.stdout),
                         "\nrunning 3 tests\ntest zz ... FAILED\ntest aa ... FAILED\ntest mm ... ok\n"
                         + section("failures", [("zz", synth_report("zz", "last")),
                                                # Only the first abort of the process carries the note.
                                                ("aa", "partial\n" + synth_report("aa", "first")[:-len(NOTE)])],
                                   ["zz", "aa"])
                         + summary("FAILED", passed=1, failed=2))

    def test_benchmark_names_are_padded_to_the_longest(self):
        r = harness.synth("bench_longest|bench_bytes:1000;b|bench;t|pass", ["--bench"])
        self.assertEqual(r.status, 0, r)
        text = masked(r.stdout)
        figures = r" +[0-9,]+\.\d\d ns/iter \(\+/- [0-9,]+\.\d\d\)"
        self.assertRegex(text, "^\nrunning 3 tests\ntest t ... ignored\n"
                               rf"test bench_longest \.\.\. bench:{figures} = \d+ MB/s\n"
                               rf"test b {{12}} \.\.\. bench:{figures}\n"
                               + re.escape(summary("ok", ignored=1, measured=2)) + "$")

    def test_report_time_shows_milliseconds(self):
        r = harness.synth("a|pass;b|ignore", ["-Z", "unstable-options", "--report-time", "--test-threads", "1"],
                          env=harness.clean_env(**UNSTABLE))
        self.assertEqual(masked(r.stdout), "\nrunning 2 tests\ntest a ... ok <{T}s>\ntest b ... ignored\n"
                         + summary("ok", passed=1, ignored=1))


class TerseForm(harness.BlackBoxCase):
    def test_rows_of_eighty_seven(self):
        for count in (86, 87, 88, 175):
            with self.subTest(count=count):
                r = harness.synth(f"c*{count}|pass", ["--format", "terse"])
                self.assertEqual(r.status, 0, r)
                rows, written = "", 0
                while count - written >= 87:
                    written += 87
                    rows += "." * 87 + f" {written}/{count}\n"
                rows += "." * (count - written)
                self.assertEqual(masked(r.stdout), f"\nrunning {count} tests\n" + rows + summary("ok", passed=count))

    def test_failure_line_ends_a_started_row(self):
        r = harness.synth("a*3|pass;f|fail:boom;i|ignore;z|fail:bad", ["-q", "--test-threads", "1"])
        self.assertEqual(r.status, 101, r)
        blocks = [("f", synth_report("f", "boom")), ("z", synth_report("z", "bad")[:-len(NOTE)])]
        self.assertEqual(masked(r.stdout),
                         "\nrunning 6 tests\n... 3/6\nf --- FAILED\ni 5/6\nz --- FAILED\n"
                         + section("failures", blocks, ["f", "z"])
                         + summary("FAILED", passed=3, failed=2, ignored=1))

    def test_single_ignored_case_gets_its_message_noted(self):
        r = harness.synth("later|ignore_msg:needs a display", ["-q"])
        self.assertEqual(r.status, 0, r)
        self.assertEqual(masked(r.stdout), "\nrunning 1 test\ni" + summary("ok", ignored=1)
                         + "test: later, ignore_message: needs a display\n\n")


class Listing(harness.BlackBoxCase):
    def test_listings(self):
        both = f"{FIRST}: test\n{SECOND}: test\n"
        cases = [
            ([], both + "\n2 tests, 0 benchmarks\n"),
            (["-Z", "unstable-options", "--format", "junit"], both + "\n2 tests, 0 benchmarks\n"),
            (["--color", "always"], both + "\n2 tests, 0 benchmarks\n"),
            (["--format", "terse"], both),
            (["beta"], f"{SECOND}: test\n\n1 test, 0 benchmarks\n"),
            (["no_such_case"], "0 tests, 0 benchmarks\n"),
            (["--format", "terse", "no_such_case"], ""),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                r = harness.synth(args=["--list", *args], env=dict(COLOR_ENV, **UNSTABLE))
                self.assertEqual(r.status, 0, r)
                self.assertEqual(r.stderr, b"")
                self.assertEqual(r.stdout.decode(), expected)

    def test_benchmarks_are_counted_apart(self):
        r = harness.synth("b|bench;t|pass;u|ignore", ["--list"])
        self.assertEqual(r.stdout.decode(), "b: benchmark\nt: test\nu: test\n\n2 tests, 1 benchmark\n")


class Colour(harness.BlackBoxCase):
    TABLE = r"good|print:out\n;bad|fail:boom;skip|ignore;why|ignore_msg:later;slow|kind:unit|sleep:30"
    ARGS = ["--test-threads", "1", "--show-output", "-Z", "unstable-options", "--report-time"]
    TIME_ENV = dict(UNSTABLE, SYNTH_TEST_TIME_UNIT="5,10")

    def test_always_colours_only_the_words_and_strips_to_the_plain_report(self):
        env = dict(COLOR_ENV, **self.TIME_ENV)
        colored = harness.synth(self.TABLE, self.ARGS + ["--color", "always"], env=env)
        plain = harness.synth(self.TABLE, self.ARGS + ["--color", "never"], env=env)
        self.assertEqual(colored.status, 101, colored)
        self.assertEqual(masked(harness.strip_ansi(colored.stdout)), masked(plain.stdout))
        self.assertNotIn(b"\x1b", plain.stdout)
        words = colored_words(colored.stdout)
        # The slow unit case's time passes its 10 ms critical threshold.
        self.assertEqual([(code, re.sub(r"\d+\.\d{3}", "T", text)) for code, text in words], [
            (SGR["green"], "ok"),
            (SGR["red"], "FAILED"),
            (SGR["yellow"], "ignored"),
            (SGR["yellow"], "ignored, later"),
            (SGR["green"], "ok"), (SGR["red"], " <Ts>"),
            (SGR["red"], "FAILED"),
        ])
        # Every sequence is part of a coloured word with its reset.
        self.assertEqual(colored.stdout.count(b"\x1b"), 2 * len(words))

    def test_terse_colours(self):
        colored = harness.synth("a|pass;b|ignore;c|fail:x", ["-q", "--test-threads", "1", "--color", "always"],
                                env=COLOR_ENV)
        self.assertEqual(colored_words(colored.stdout), [
            (SGR["green"], "."), (SGR["yellow"], "i"), (SGR["red"], "FAILED"), (SGR["red"], "FAILED")])
        plain = harness.synth("a|pass;b|ignore;c|fail:x", ["-q", "--test-threads", "1"], env=COLOR_ENV)
        self.assertEqual(masked(harness.strip_ansi(colored.stdout)), masked(plain.stdout))

    def test_when_colour_is_used(self):
        cases = [
            # (args, TERM, NO_COLOR, on a terminal, coloured)
            (["--color", "always"], "xterm", None, False, True),
            (["--color", "always"], None, None, False, True),
            (["--color", "always"], "dumb", None, True, False),
            (["--color", "always"], "xterm", "1", True, True),
            (["--color", "never"], "xterm", None, True, False),
            ([], "xterm", None, False, False),
            ([], "xterm", None, True, True),
            ([], "dumb", None, True, False),
            (["--no-capture"], "xterm", None, True, False),
            # NO_COLOR, set and not empty, rules only the automatic choice.
            ([], "xterm", "1", True, False),
            (["--color", "auto"], "xterm", "0", True, False),
            ([], "xterm", "", True, True),
        ]
        for args, term, no_color, terminal, expected in cases:
            with self.subTest(args=args, term=term, no_color=no_color, terminal=terminal):
                env = harness.clean_env(TERM=term, NO_COLOR=no_color)
                if terminal:
                    out, status = run_on_terminal(args, env)
                else:
                    r = harness.synth(args=args, env=env)
                    out, status = r.stdout, r.status
                self.assertEqual(status, 0, out)
                if harness.WINDOWS and terminal:
                    # Under Wine the terminal is a Wine console, which the program colours
                    # through the console API and which redraws the screen with escape
                    # sequences of its own, colour or not: only the green word tells.
                    self.assertEqual(b"\x1b[32mok" in out, expected, out)
                    continue
                self.assertEqual(b"\x1b[32mok\x1b[0m" in out, expected, out)
                self.assertEqual(b"\x1b" in out, expected, out)


class WriteErrors(harness.BlackBoxCase):
    def assert_io_error(self, r, rendering):
        self.assertEqual(r.status, 101, r)
        self.assertEqual(r.stderr.decode(), f"error: io error when listing tests: {rendering}\n")

    def test_full_disk(self):
        for args in ([], ["--list"], ["-q"], ["--list", "-q"]):
            with self.subTest(args=args), open("/dev/full", "wb") as sink:
                self.assert_io_error(harness.synth(args=args, stdout=sink), harness.DISK_FULL)

    def test_reader_gone(self):
        for args in ([], ["--list"]):
            with self.subTest(args=args):
                # The read end is closed before the program starts, so its first write fails.
                read_end, write_end = os.pipe()
                os.close(read_end)
                try:
                    r = harness.synth(args=args, stdout=write_end)
                finally:
                    os.close(write_end)
                # A death by SIGPIPE would show as a negative status.
                self.assert_io_error(r, harness.BROKEN_PIPE)


if __name__ == "__main__":
    unittest.main()
