"""Runs the built executables with a controlled environment and compares outputs."""

import functools
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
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


# Started from a fresh small interpreter: a child forked straight from this process
# would count this process's own memory in its peak, up to its exec.
_MEASURE = """
import os, subprocess, sys
proc = subprocess.Popen(sys.argv[2:])
_, status, usage = os.wait4(proc.pid, 0)
os.write(int(sys.argv[1]), b"%d %d" % (os.waitstatus_to_exitcode(status), usage.ru_maxrss * 1024))
"""


def run_measured(argv, cwd=None, env=None, timeout=600):
    """Runs argv with its streams in temporary files; returns its Result and its peak
    resident set size in bytes, as wait4 reports it."""
    read_end, write_end = os.pipe()
    with os.fdopen(read_end, "rb") as report, tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        try:
            proc = subprocess.Popen([sys.executable, "-c", _MEASURE, str(write_end), *argv], cwd=cwd or ROOT,
                                    env=env if env is not None else clean_env(), stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=err, pass_fds=(write_end,), start_new_session=True)
        finally:
            os.close(write_end)
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            raise
        figures = report.read().split()
        out.seek(0)
        err.seek(0)
        proc.stdout, proc.stderr = out.read(), err.read()
        if len(figures) != 2:
            raise RuntimeError(f"could not measure {argv}: {proc.stderr!r}")
        proc.returncode, peak = map(int, figures)
    return Result(proc), peak


@functools.cache
def sanitizer(exe):
    """"address" or "thread" when exe was built with that sanitizer, else None: their
    runtimes take memory and threads of their own, which some limits must allow for."""
    with open(exe, "rb") as f:
        image = f.read()
    for name, symbol in (("address", b"__asan_init"), ("thread", b"__tsan_init")):
        if symbol in image:
            return name
    return None


# Root passes every permission check and process limit, so such runs drop to nobody.
AS_NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] if os.geteuid() == 0 else []


def copy_executable(exe, directory):
    """A copy of exe that another user may run: the build tree may be closed to them."""
    os.chmod(directory, 0o755)
    target = os.path.join(directory, os.path.basename(exe))
    shutil.copy(exe, target)
    os.chmod(target, 0o755)
    return target


class PackageDirectory:
    """A temporary working directory, with ui/dashboard.slint made by `make`."""

    def __init__(self, make=None):
        self.tmp = tempfile.TemporaryDirectory()
        self.path = self.tmp.name
        if make:
            os.mkdir(os.path.join(self.path, "ui"))
            make(os.path.join(self.path, "ui", "dashboard.slint"))

    def __enter__(self):
        return self.path

    def __exit__(self, *exc):
        self.tmp.cleanup()


def content(data: bytes):
    """A `make` for PackageDirectory that writes the file with these bytes."""
    def make(path):
        with open(path, "wb") as f:
            f.write(data)
    return make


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
