"""Runs the built executables with a controlled environment and compares outputs."""

import os
import re
import subprocess
import unittest

EXE = os.environ.get("DLT_EXE", "")
SYNTH = os.environ.get("DLT_SYNTH", "")
ROOT = os.environ.get("DLT_ROOT", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))

# Only these caller variables reach the program; every project setting is unset.
_KEPT = ("PATH", "HOME", "LANG", "LC_ALL", "TMPDIR", "ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS")


def clean_env(**settings):
    env = {k: v for k, v in os.environ.items() if k in _KEPT}
    env.update({k: v for k, v in settings.items() if v is not None})
    return env


class Result:
    def __init__(self, proc):
        self.stdout = proc.stdout
        self.stderr = proc.stderr
        self.status = proc.returncode

    def __repr__(self):
        return f"Result(status={self.status}, stdout={self.stdout!r}, stderr={self.stderr!r})"


def run(args, exe=None, cwd=None, env=None, stdin=subprocess.DEVNULL, timeout=120, **popen):
    """Runs exe (the dashboard executable by default) and returns its bytes and status."""
    proc = subprocess.run([exe or EXE, *args], cwd=cwd or ROOT, env=env if env is not None else clean_env(),
                          stdin=stdin, stdout=popen.pop("stdout", subprocess.PIPE),
                          stderr=popen.pop("stderr", subprocess.PIPE), timeout=timeout, **popen)
    return Result(proc)


def run_command(argv, cwd=None, env=None, timeout=120):
    """Runs an arbitrary command line with the controlled environment."""
    proc = subprocess.run(argv, cwd=cwd or ROOT, env=env if env is not None else clean_env(),
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout)
    return Result(proc)


def synth(table, args=(), **kw):
    """Runs the synthetic suite with the given table (its format is in synthetic_suite.cpp)."""
    env = kw.pop("env", None) or clean_env()
    env = dict(env, SYNTH_TABLE=table)
    return run(list(args), exe=SYNTH, env=env, **kw)


# Times and thread ids vary; everything else is compared byte for byte.
def mask(data: bytes) -> bytes:
    data = re.sub(rb"finished in \d+\.\d\ds", b"finished in {T}s", data)
    data = re.sub(rb"<\d+\.\d\d\ds>", b"<{T}s>", data)
    data = re.sub(rb"\(\d+\) panicked at", b"({TID}) panicked at", data)
    data = re.sub(rb"\"exec_time\": [0-9.]+", b"\"exec_time\": {T}", data)
    data = re.sub(rb"time=\"[0-9.]+\"", b"time=\"{T}\"", data)
    return data


ANSI = re.compile(rb"\x1b\[[0-9;]*m")


def strip_ansi(data: bytes) -> bytes:
    return ANSI.sub(b"", data)


class BlackBoxCase(unittest.TestCase):
    maxDiff = None

    def assertMasked(self, actual: bytes, expected: bytes):
        self.assertEqual(mask(actual).decode("utf-8", "replace"), expected.decode("utf-8", "replace"))
