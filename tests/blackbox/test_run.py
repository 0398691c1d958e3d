"""Runs of the synthetic suite: ordering, fail-fast, benchmarks and the process end."""

import time
import unittest

import harness

UNSTABLE = harness.UNSTABLE_ENV


def result_lines(stdout: bytes):
    return [line for line in stdout.decode().splitlines() if line.startswith("test ") and " ... " in line]


class Runs(harness.BlackBoxCase):
    def test_fail_fast_abandons_running_cases_and_ends_at_once(self):
        started = time.monotonic()
        r = harness.synth("sleeper|sleep:30000;fails|fail:boom;never|pass",
                          ["-Z", "unstable-options", "--fail-fast", "--test-threads", "2"], env=UNSTABLE)
        self.assertLess(time.monotonic() - started, 20, "the abandoned case was waited for")
        self.assertEqual(r.status, 101, r)
        self.assertEqual(result_lines(r.stdout), ["test fails ... FAILED"])
        self.assertIn(b"0 passed; 1 failed;", r.stdout)
        self.assertEqual(r.stderr, b"")

    def test_sequential_fail_fast_never_starts_the_rest(self):
        r = harness.synth("a|fail:x;b|print:never",
                          ["-Z", "unstable-options", "--fail-fast", "--test-threads", "1"], env=UNSTABLE)
        self.assertEqual(r.status, 101, r)
        self.assertNotIn(b"test b", r.stdout)

    def test_benchmarks_run_after_the_tests(self):
        r = harness.synth("a_bench|bench;b_test|pass;c_bench|bench_bytes:1024", ["--bench", "--test", "--test-threads", "1"])
        self.assertEqual(r.status, 0, r)
        names = [line.split()[1] for line in result_lines(r.stdout)]
        self.assertEqual(names, ["b_test", "a_bench", "c_bench"])
        self.assertRegex(r.stdout.decode(), r"test a_bench \.\.\. bench: +[0-9,.]+ ns/iter \(\+/- [0-9,.]+\)\n")
        self.assertRegex(r.stdout.decode(), r"test c_bench \.\.\. bench: +[0-9,.]+ ns/iter \(\+/- [0-9,.]+\) = \d+ MB/s\n")
        self.assertIn(b"1 passed; 0 failed; 0 ignored; 2 measured;", r.stdout)

    def test_benchmarks_run_once_as_tests_without_bench(self):
        r = harness.synth("a_bench|bench;b_test|pass", ["--test-threads", "1"])
        self.assertEqual(r.status, 0, r)
        self.assertEqual(result_lines(r.stdout), ["test a_bench ... ok", "test b_test ... ok"])

    def test_shuffle_seed_orders_the_cases(self):
        first, second = (f"test {name} ... ok" for name in (harness.FIRST, harness.SECOND))
        for seed, order in (("0", [first, second]), ("2", [second, first])):
            with self.subTest(seed=seed):
                r = harness.synth(args=["-Z", "unstable-options", "--shuffle-seed", seed, "--test-threads", "1"],
                                  env=UNSTABLE)
                self.assertEqual(r.status, 0, r)
                self.assertIn(f"running 2 tests (shuffle seed: {seed})".encode(), r.stdout)
                self.assertEqual(result_lines(r.stdout), order)


if __name__ == "__main__":
    unittest.main()
