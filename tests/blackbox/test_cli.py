"""The command line and the environment settings, checked on the built executables."""

import os
import re
import shutil
import tempfile
import unittest

import harness

Z = ["-Z", "unstable-options"]
UNSTABLE = "SYNTH_TEST_UNSTABLE_FEATURES"
# The channel names the setting that opens it, with the program's own prefix.
CHANNEL = f"the unstable channel (set {UNSTABLE})"
GATE = f" is only accepted on {CHANNEL} with -Z unstable-options"
NOTE = harness.NOTE.encode()
NOT_UTF8 = "\udcff"  # the byte 0xFF once encoded for the child's environment
NOT_UTF8_UNREACHABLE = ("Wine hands a Windows program its environment as UTF-16, a byte that is not "
                        "UTF-8 already replaced by U+FFFD: such a setting cannot reach the program")


def env(**settings):
    return harness.clean_env(**settings)


def unstable_env(**settings):
    return harness.clean_env(**{UNSTABLE: ""}, **settings)


def abort_report(message: str) -> bytes:
    """The failure report of an abort on the main thread, location masked."""
    return b"\nthread 'main' ({TID}) panicked at {LOC}:\n" + message.encode() + b"\n" + NOTE


def masked_abort(stderr: bytes) -> bytes:
    return re.sub(rb"panicked at \S+:\d+:\d+:", b"panicked at {LOC}:", harness.mask(stderr))


def result_lines(stdout: bytes):
    """The result lines of a pretty run, in the order written."""
    return re.findall(rb"^test (\S+) \.\.\. (.*)$", harness.mask(stdout), re.M)


def help_parts(text: bytes):
    """The help text cut in three: up to the options, the options, and what follows them."""
    options = text.index(b"\nOptions:\n") + 10
    after = text.index(b"\n\n\nThe FILTER string")
    return text[:options], text[options:after], text[after:]


class Help(harness.BlackBoxCase):
    """The synthetic suite's help: the golden text, its settings named with the suite's prefix."""

    def help(self):
        r = harness.synth(args=["--help"])
        self.assertEqual((r.status, r.stderr), (0, b""), r)
        return r.stdout

    def test_help_is_the_golden_text_with_the_programs_prefix(self):
        head, options, rest = help_parts(self.help())
        golden_head, golden_options, golden_rest = help_parts(harness.golden_help(harness.SYNTH, harness.PREFIX))
        self.assertEqual((head, rest), (golden_head, golden_rest))
        # The option descriptions wrap by width, so they differ with the names' length:
        # the same words in the same order.
        self.assertEqual(options.split(), golden_options.split())

    def test_help_text_layout(self):
        text = self.help()
        self.assertIn(b"\n\n\nThe FILTER string is tested", text)  # two empty lines after the options
        self.assertIn(b"This can be overridden with the --no-capture flag or by setting the\n"
                      b"SYNTH_TEST_NO_CAPTURE environment variable to a value other than \"0\".\n", text)
        self.assertNotIn(b"--nocapture", text)
        # Each option row starts in column 4 and its description in column 24, on a line
        # of its own when the row is wider; no description line is wider than 54.
        row = r" {4}(?:-\w(?:, --[\w-]+)?| {4}--[\w-]+)(?: \S+)?"
        shapes = [rf"{row} ?",                          # a row alone
                  rf"(?={row} +\S).{{24}}(?<= )\S.*",   # a row and the first line of its description
                  r" {24}\S.*"]                         # a further line of a description
        for line in help_parts(text)[1].decode().split("\n"):
            with self.subTest(line=line):
                self.assertLessEqual(len(line), 24 + 54)
                self.assertRegex(line, "^(?:" + "|".join(shapes) + ")$")
        # The four test-attribute entries: a marker in backquotes, then "- " and the
        # explanation, its further lines aligned under its first word.
        entries = text[text.index(b"Test Attributes:\n\n") + 18:].decode().splitlines()
        markers = [line for line in entries if line.startswith("    `")]
        self.assertEqual(len(markers), 4, entries)
        for marker in markers:
            self.assertRegex(marker, r"^    `[^`]+` +- \S")
        column = markers[0].index("- ") + 2
        for line in entries:
            self.assertTrue(line.startswith("    `") or re.match(rf"^ {{{column}}}\S", line), line)

    def test_every_way_to_ask_gives_the_same_text_and_nothing_else(self):
        expected = self.help()
        bad = env(SYNTH_TEST_THREADS="0", SYNTH_TEST_TIME_UNIT="x", SYNTH_TEST_SHUFFLE_SEED="x")
        for args in (["-h"], ["--h"], ["-hq"], ["--help", "--color=tty"], ["--list", "alpha", "-h"],
                     ["--include-ignored", "--ignored", "--format=json", "-h", "--test-threads=0"]):
            with self.subTest(args=args):
                r = harness.synth(args=args, env=bad)
                self.assertEqual((r.status, r.stdout, r.stderr), (0, expected, b""))

    def test_usage_line_repeats_the_program_name_as_given(self):
        name = "./my tests/suite \u00fc"
        expected = self.help()
        if harness.WINDOWS:
            # Wine names the program by its own Windows path: the name is given by
            # where the file lies.
            with tempfile.TemporaryDirectory() as tmp:
                os.mkdir(os.path.join(tmp, "my tests"))
                path = os.path.join(tmp, "my tests", "suite \u00fc.exe")
                shutil.copy(harness.SYNTH, path)
                r = harness.run(path, ["-h"], env=harness.synth_env())
            name = harness.program_name(path)
        else:
            r = harness.run(name, ["-h"], env=harness.synth_env(), executable=harness.SYNTH)
        self.assertEqual((r.status, r.stdout), (0, f"Usage: {name} [OPTIONS] [FILTERS...]".encode()
                                                + expected[expected.index(b"\n"):]), r)


class Refusals(harness.BlackBoxCase):
    def test_help_names_the_channel_as_the_refusals_do(self):
        r = harness.synth(args=["--help"])
        options = b" ".join(help_parts(r.stdout)[1].split()).decode()
        self.assertIn(f"-Z unstable-options Enable the flags offered only on {CHANNEL}: unstable-options", options)

    def test_refusals_end_with_one_error_line(self):
        cases = [
            (["-h", "-h"], None, "Option 'help' given more than once"),
            (["--help", "--verbose"], None, "Unrecognized option: 'verbose'"),
            (["--colour"], None, "Unrecognized option: 'colour'"),
            (["--list=yes"], None, "Option 'list' does not take an argument"),
            (["--test-threads"], None, "Argument to option 'test-threads' missing"),
            (["--exact", "--exact"], None, "Option 'exact' given more than once"),
            (["--test-threads", "0"], None, "argument for --test-threads must not be 0"),
            (["--test-threads="], None,
             "argument for --test-threads must be a number > 0 (error: cannot parse integer from empty string)"),
            (["--test-threads=-3"], None,
             "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"),
            (["--include-ignored", "--ignored"], None,
             "the options --include-ignored and --ignored are mutually exclusive"),
            (["--format=JUnit"], None, "argument for --format must be pretty, terse, json or junit (was JUnit)"),
            (["--color="], None, "argument for --color must be auto, always, or never (was )"),
            (["-q", "--format=json"], None, 'The "json" format' + GATE),
            (["--format=junit"], unstable_env(), 'The "junit" format' + GATE),
            (Z, None, "the option `Z` is only accepted on " + CHANNEL),
            (Z, env(**{UNSTABLE: NOT_UTF8}), "the option `Z` is only accepted on " + CHANNEL),
            (["-Z=unstable-options"], unstable_env(), "Unrecognized option to `Z`"),
            (["--fail-fast"], unstable_env(), 'The "fail-fast" flag' + GATE),
            (["--ensure-time", "--report-time"], None, 'The "report-time" flag' + GATE),
            (["--shuffle"], unstable_env(), 'The "shuffle" flag' + GATE),
            (["--shuffle-seed=1"], None, 'The "shuffle-seed" option' + GATE),
            (Z + ["--shuffle-seed=18446744073709551616"], unstable_env(),
             "argument for --shuffle-seed must be a number (error: number too large to fit in target type)"),
            # The first problem in checking order wins.
            (["--color=x", "--test-threads=0", "--include-ignored", "--ignored"], None,
             "the options --include-ignored and --ignored are mutually exclusive"),
        ]
        for args, environment, message in cases:
            with self.subTest(args=args):
                if harness.WINDOWS and NOT_UTF8 in (environment or {}).values():
                    self.skipTest(NOT_UTF8_UNREACHABLE)
                r = harness.synth(args=args, env=environment)
                self.assertEqual((r.status, r.stdout, r.stderr), (101, b"", f"error: {message}\n".encode()))


class FatalSettings(harness.BlackBoxCase):
    def assertAborts(self, r, message):
        self.assertEqual(r.status, 101, r)
        self.assertEqual(r.stdout, b"")
        self.assertEqual(masked_abort(r.stderr), abort_report(message))

    def test_invalid_thread_count_ends_a_run_before_anything_is_written(self):
        for value in ["0", "x", "", "-1", "18446744073709551616"]:
            for fmt in (["--format=pretty"], ["-q"], Z + ["--format=json"], Z + ["--format=junit"]):
                with self.subTest(value=value, fmt=fmt):
                    r = harness.synth(args=fmt, env=unstable_env(SYNTH_TEST_THREADS=value))
                    self.assertAborts(r, f"SYNTH_TEST_THREADS is `{value}`, should be a positive integer.")

    def test_thread_count_setting_is_not_read_by_a_listing_or_beside_the_option(self):
        for args in (["--list"], ["--test-threads=1"], ["--test-threads", "2"]):
            with self.subTest(args=args):
                r = harness.synth(args=args, env=env(SYNTH_TEST_THREADS="0"))
                self.assertEqual((r.status, r.stderr), (0, b""), r)

    def test_log_file_warning_comes_before_the_abort_and_no_log_is_created(self):
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "run.log")
            r = harness.synth(args=["--logfile", log], env=env(SYNTH_TEST_THREADS="0"))
            self.assertEqual(r.stdout, b"")
            self.assertEqual(r.status, 101)
            warning = b"warning: `--logfile` is deprecated"
            self.assertTrue(r.stderr.startswith(warning), r)
            self.assertEqual(masked_abort(r.stderr[len(warning):]),
                             abort_report("SYNTH_TEST_THREADS is `0`, should be a positive integer."))
            self.assertFalse(os.path.exists(log))

    def test_invalid_time_threshold_and_shuffle_seed_settings_abort(self):
        number = "Duration value in variable SYNTH_TEST_TIME_{} is expected to be a number, but got {}"
        cases = [
            (["--report-time"], {"SYNTH_TEST_TIME_UNIT": "2000,500"},
             "Test execution warn time should be less or equal to the critical time"),
            (["--ensure-time"], {"SYNTH_TEST_TIME_UNIT": "500;2000"},
             "Duration variable SYNTH_TEST_TIME_UNIT expected to have 2 numbers separated by comma, "
             "but got 500;2000"),
            (["--report-time"], {"SYNTH_TEST_TIME_UNIT": "500, 2000"}, number.format("UNIT", " 2000")),
            (["--report-time"], {"SYNTH_TEST_TIME_INTEGRATION": "1,x", "SYNTH_TEST_TIME_DOCTEST": "y,1"},
             number.format("INTEGRATION", "x")),
            (["--report-time", "--color=bad"], {"SYNTH_TEST_TIME_DOCTEST": "1,2,3"},
             number.format("DOCTEST", "2,3")),
            ([], {"SYNTH_TEST_SHUFFLE_SEED": "-1"}, "SYNTH_TEST_SHUFFLE_SEED is `-1`, should be a number."),
        ]
        for args, settings, message in cases:
            with self.subTest(args=args, settings=settings):
                self.assertAborts(harness.synth(args=Z + args, env=unstable_env(**settings)), message)

    def test_settings_that_are_not_consulted_go_unnoticed(self):
        bad = {"SYNTH_TEST_TIME_UNIT": "x", "SYNTH_TEST_SHUFFLE_SEED": "x", "SYNTH_TEST_THREADS": "x"}
        for args, settings in ((Z + ["--test-threads=1"], unstable_env(**dict(bad, SYNTH_TEST_SHUFFLE_SEED="1"))),
                               (["--test-threads=1"], unstable_env(**bad)),
                               (Z + ["--shuffle-seed=3", "--test-threads=1"], unstable_env(**bad))):
            with self.subTest(args=args):
                r = harness.synth(args=args, env=settings)
                self.assertEqual((r.status, r.stderr), (0, b""), r)

    @unittest.skipIf(harness.WINDOWS, NOT_UTF8_UNREACHABLE)
    def test_a_setting_that_is_not_utf8_counts_as_absent(self):
        r = harness.synth(args=[], env=env(SYNTH_TEST_THREADS=NOT_UTF8))
        self.assertEqual((r.status, r.stderr), (0, b""), r)
        r = harness.synth("p|print:hello\\n|fail:boom", env=env(SYNTH_TEST_NO_CAPTURE=NOT_UTF8))
        self.assertIn(b"---- p stdout ----\nhello\n", r.stdout)


class OptionsActOnRuns(harness.BlackBoxCase):
    def test_filters_skip_filters_and_exact_matching(self):
        table = "alpha|pass;beta|pass;alphabet|pass"
        cases = [
            ([], {b"alpha", b"beta", b"alphabet"}),
            (["alpha"], {b"alpha", b"alphabet"}),
            (["--exact", "alpha"], {b"alpha"}),
            (["beta", "alphabet"], {b"beta", b"alphabet"}),
            (["--skip", "alpha"], {b"beta"}),
            (["--skip", "alpha", "--exact"], {b"beta", b"alphabet"}),
            (["--skip=bet", "--skip=pha"], set()),
            ([""], {b"alpha", b"beta", b"alphabet"}),
            (["--exact", ""], set()),
            (["--", "--exact"], set()),
        ]
        for args, selected in cases:
            with self.subTest(args=args):
                r = harness.synth(table, args)
                self.assertEqual(r.status, 0, r)
                self.assertEqual({name for name, _ in result_lines(r.stdout)}, selected)
                self.assertIn(f"; {3 - len(selected)} filtered out;".encode(), r.stdout)

    def test_ignored_modes(self):
        table = "plain|pass;skipped|ignore"
        for args, results in (([], {(b"plain", b"ok"), (b"skipped", b"ignored")}),
                              (["--ignored"], {(b"skipped", b"ok")}),
                              (["--include-ignored"], {(b"plain", b"ok"), (b"skipped", b"ok")})):
            with self.subTest(args=args):
                r = harness.synth(table, args)
                self.assertEqual(r.status, 0, r)
                self.assertEqual(set(result_lines(r.stdout)), results)

    def test_list_lists_without_running(self):
        r = harness.synth("alpha|fail:x;beta|fail:y", ["--list", "alp"])
        self.assertEqual((r.status, r.stdout, r.stderr), (0, b"alpha: test\n\n1 test, 0 benchmarks\n", b""))

    def test_quiet_gives_the_terse_report(self):
        expected = (b"\nrunning 2 tests\n..\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; "
                    b"0 filtered out; finished in {T}s\n\n")
        for args in (["-q"], ["--quiet"], ["--format", "terse"]):
            with self.subTest(args=args):
                r = harness.synth("a|pass;b|pass", args)
                self.assertEqual(r.status, 0, r)
                self.assertMasked(r.stdout, expected)
        r = harness.synth("a|pass", ["-q", "--format=pretty"])
        self.assertIn(b"test a ... ok\n", r.stdout)

    def test_color(self):
        term = env(TERM="xterm")
        self.assertIn(b"\x1b[", harness.synth("a|pass", ["--color=always"], env=term).stdout)
        for args in (["--color=never"], ["--color", "auto"], []):
            with self.subTest(args=args):
                r = harness.synth("a|pass", args, env=term)
                self.assertEqual(harness.strip_ansi(r.stdout), r.stdout)
                self.assertIn(b"test a ... ok\n", r.stdout)

    def test_thread_count_option_and_setting(self):
        table = "slow|sleep:400;fast|pass"
        one_at_a_time = [b"slow", b"fast"]
        side_by_side = [b"fast", b"slow"]
        for args, settings, order in (
                (["--test-threads=1"], {}, one_at_a_time),
                ([], {"SYNTH_TEST_THREADS": "1"}, one_at_a_time),
                ([], {"SYNTH_TEST_THREADS": "+2"}, side_by_side),
                (["--test-threads", "2"], {"SYNTH_TEST_THREADS": "1"}, side_by_side),
                (["--test-threads=1"], {"SYNTH_TEST_THREADS": "2"}, one_at_a_time)):
            with self.subTest(args=args, settings=settings):
                r = harness.synth(table, args, env=env(**settings))
                self.assertEqual(r.status, 0, r)
                self.assertEqual([name for name, _ in result_lines(r.stdout)], order)

    def test_no_capture_option_and_setting(self):
        table = "p|print:hello\\n|fail:boom"
        block = b"---- p stdout ----\nhello\n"
        for args, settings, captured in (([], {}, True),
                                         ([], {"SYNTH_TEST_NO_CAPTURE": "0"}, True),
                                         (["--no-capture"], {}, False),
                                         (["--nocapture"], {"SYNTH_TEST_NO_CAPTURE": "0"}, False),
                                         (["--nocapture", "--no-capture"], {}, False),
                                         ([], {"SYNTH_TEST_NO_CAPTURE": ""}, False),
                                         ([], {"SYNTH_TEST_NO_CAPTURE": "false"}, False)):
            with self.subTest(args=args, settings=settings):
                r = harness.synth(table, args, env=env(**settings))
                self.assertEqual(r.status, 101, r)
                self.assertEqual(block in r.stdout, captured, r)
                self.assertEqual(b"thread 'p'" in r.stderr, not captured, r)
                self.assertIn(b"hello\n", r.stdout)

    def test_show_output(self):
        r = harness.synth("p|print:hi\\n", ["--show-output"])
        self.assertEqual(r.status, 0, r)
        self.assertIn(b"\nsuccesses:\n\n---- p stdout ----\nhi\n", r.stdout)
        self.assertNotIn(b"successes:", harness.synth("p|print:hi\\n").stdout)

    def test_log_file_warning_and_path(self):
        with tempfile.TemporaryDirectory() as tmp:
            r = harness.synth("a|pass", ["--logfile", "--list"], cwd=tmp)
            self.assertEqual(r.status, 0, r)
            self.assertEqual(r.stderr, b"warning: `--logfile` is deprecated")
            self.assertIn(b"test a ... ok\n", r.stdout)  # a run, not a listing
            self.assertTrue(os.path.exists(os.path.join(tmp, "--list")))


class UnstableOptions(harness.BlackBoxCase):
    def test_fail_fast_starts_no_further_case(self):
        r = harness.synth("a|fail:x;b|pass", Z + ["--fail-fast", "--test-threads=1"], env=unstable_env())
        self.assertEqual(r.status, 101, r)
        self.assertEqual(result_lines(r.stdout), [(b"a", b"FAILED")])

    def order(self, args, **settings):
        r = harness.synth("c*8|pass", Z + ["--test-threads=1", *args], env=unstable_env(**settings))
        self.assertEqual(r.status, 0, r)
        seed = re.search(rb"\nrunning 8 tests(?: \(shuffle seed: (\d+)\))?\n", r.stdout)
        self.assertIsNotNone(seed, r)
        return seed.group(1), [name for name, _ in result_lines(r.stdout)]

    def test_shuffle_seed_option_and_setting_give_one_order(self):
        seed, by_option = self.order(["--shuffle-seed=5"])
        self.assertEqual(seed, b"5")
        self.assertEqual(sorted(by_option), [f"c_{i:05}".encode() for i in range(8)])
        self.assertNotEqual(by_option, sorted(by_option))
        self.assertEqual(self.order([], SYNTH_TEST_SHUFFLE_SEED="+5"), (b"5", by_option))
        self.assertEqual(self.order(["--shuffle-seed", "5"], SYNTH_TEST_SHUFFLE_SEED="6"), (b"5", by_option))

    def test_shuffle_option_and_setting(self):
        for args, settings, shuffled in ((["--shuffle"], {}, True),
                                         ([], {"SYNTH_TEST_SHUFFLE": "1"}, True),
                                         ([], {"SYNTH_TEST_SHUFFLE": "0"}, False),
                                         (["--shuffle"], {"SYNTH_TEST_SHUFFLE": "0"}, True)):
            with self.subTest(args=args, settings=settings):
                seed, _ = self.order(args, **settings)
                self.assertEqual(seed is not None, shuffled)
        # Without unstable options the shuffle settings are not consulted.
        r = harness.synth("a|pass", [], env=env(SYNTH_TEST_SHUFFLE="1", SYNTH_TEST_SHUFFLE_SEED="x"))
        self.assertEqual(r.status, 0, r)
        self.assertIn(b"\nrunning 1 test\n", r.stdout)

    def test_report_time_and_ensure_time(self):
        table = "u|kind:unit;i|kind:integration"
        zero = {"SYNTH_TEST_TIME_UNIT": "0,0"}
        r = harness.synth(table, Z + ["--report-time"], env=unstable_env(**zero))
        self.assertEqual(r.status, 0, r)
        self.assertEqual(sorted(re.findall(rb"test (\w) \.\.\. ok <\d+\.\d{3}s>\n", r.stdout)), [b"i", b"u"])
        r = harness.synth(table, Z + ["--ensure-time"], env=unstable_env(**zero))
        self.assertEqual(r.status, 101, r)
        self.assertIn(b"test u ... FAILED (time limit exceeded) <", r.stdout)
        self.assertIn(b"test i ... ok <", r.stdout)
        self.assertIn(b"\nfailures (time limit exceeded):\n", r.stdout)


if __name__ == "__main__":
    unittest.main()
