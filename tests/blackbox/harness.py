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

# The Windows build's executables run under a launcher (Wine) that starts each one.
WINDOWS = os.environ.get("DLT_PLATFORM") == "windows"
LAUNCHER = os.environ.get("DLT_LAUNCHER", "")

# Only these caller variables reach the program; every project setting is unset.
_KEPT = ("PATH", "HOME", "LANG", "LC_ALL", "TMPDIR", "ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS")
# The launcher's own settings: its prefix, its server and its diagnostics.
_LAUNCHER_KEPT = ("WINEPREFIX", "WINESERVER", "WINELOADER", "WINEDEBUG")


def clean_env(**settings):
    kept = _KEPT + _LAUNCHER_KEPT if LAUNCHER else _KEPT
    env = {k: v for k, v in os.environ.items() if k in kept}
    if LAUNCHER:
        # Wine's own diagnostics would land in the program's standard error.
        env.setdefault("WINEDEBUG", "-all")
    env.update({k: v for k, v in settings.items() if v is not None})
    return env


def command(exe, args=()):
    """The command line that starts exe: through the launcher when there is one."""
    return [LAUNCHER, exe, *args] if LAUNCHER else [exe, *args]


def source_path(path: str) -> str:
    """A project source path as the program names it: Windows builds separate with
    backslashes."""
    return path.replace("/", "\\") if WINDOWS else path


def program_name(exe: str) -> str:
    """The program's own name for itself, its argv[0]: Wine starts it by its Windows
    path, in which drive Z: is the Unix root."""
    return "Z:" + exe.replace("/", "\\") if LAUNCHER else exe


def crash_status(sig, windows_code):
    """The exit status of a run that ends by a fatal event: on Linux the signal; on
    Windows the exception code, of which Wine passes on only the low eight bits."""
    return windows_code & 0xFF if WINDOWS else -sig


def os_error(code, kind, message):
    """An operating-system error as the program renders it."""
    return f'Os {{ code: {code}, kind: {kind}, message: "{message}" }}'


# The errors the tests provoke. Windows has codes of its own, and the texts are Wine's.
if WINDOWS:
    DISK_FULL = os_error(112, "StorageFull", "Disk full.")
    # Wine reports a pipe whose reader is gone as no longer connected.
    BROKEN_PIPE = os_error(233, "BrokenPipe", "Pipe not connected.")
    CLOSED_STREAM = os_error(6, "Uncategorized", "Invalid handle.")
    NO_FILE = os_error(2, "NotFound", "File not found.")
    # Windows tells a missing directory on the way apart from a missing file.
    NO_DIRECTORY = os_error(3, "NotFound", "Path not found.")
    # Opening a directory as a file is refused access there.
    IS_DIRECTORY = os_error(5, "PermissionDenied", "Access denied.")
else:
    DISK_FULL = os_error(28, "StorageFull", "No space left on device")
    BROKEN_PIPE = os_error(32, "BrokenPipe", "Broken pipe")
    CLOSED_STREAM = os_error(9, "Uncategorized", "Bad file descriptor")
    NO_FILE = NO_DIRECTORY = os_error(2, "NotFound", "No such file or directory")
    IS_DIRECTORY = os_error(21, "IsADirectory", "Is a directory")


class Result:
    def __init__(self, proc):
        self.stdout = proc.stdout
        self.stderr = proc.stderr
        self.status = proc.returncode

    def __repr__(self):
        return f"Result(status={self.status}, stdout={self.stdout!r}, stderr={self.stderr!r})"


def run(exe, args=(), cwd=None, env=None, stdin=subprocess.DEVNULL, timeout=120, **popen):
    """Runs exe and returns its bytes and status."""
    proc = subprocess.run(command(exe, args), cwd=cwd or ROOT, env=env if env is not None else clean_env(),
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
    """Runs the program argv names, with its arguments, with its streams in temporary
    files; returns its Result and its peak resident set size in bytes, as wait4 reports
    it. A launcher becomes the program in place, so its peak is the program's."""
    argv = command(argv[0], argv[1:])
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


# The runner's own tests run on the synthetic suite: this table unless they give one
# (its format is in synthetic_suite.cpp), read with this settings prefix.
FIRST, SECOND = "alpha_case", "beta_case"
TABLE = f"{FIRST}|kind:integration;{SECOND}|kind:integration"
PREFIX = "SYNTH_TEST_"
NOTE = f"note: run with `{PREFIX}BACKTRACE=1` environment variable to display a backtrace\n"
UNSTABLE_ENV = clean_env(**{PREFIX + "UNSTABLE_FEATURES": "1"})


def synth_env(table=TABLE, env=None):
    """The environment that gives the synthetic suite its table."""
    return dict(env or clean_env(), SYNTH_TABLE=table)


def synth(table=TABLE, args=(), env=None, **kw):
    """Runs the synthetic suite with the given table."""
    return run(SYNTH, args, env=synth_env(table, env), **kw)


def golden_help(program, prefix="DASHBOARD_TEST_"):
    """The whole help text for the program at that path, named as it names itself, as
    the unit tests also pin it; the file names the settings with the dashboard
    executable's prefix, here replaced by prefix. The replacement holds only word by
    word: lines wrap by width."""
    with open(os.path.join(ROOT, "tests", "cli", "help.golden"), "rb") as f:
        text = f.read().replace(b"DASHBOARD_TEST_", prefix.encode())
    return f"Usage: {program_name(program)} [OPTIONS] [FILTERS...]".encode() + text[text.index(b"\n"):]


def dashboard(args=(), **kw):
    """Runs the dashboard executable, from the package directory unless cwd says otherwise."""
    return run(EXE, args, **kw)


# Why the runs that refuse threads through a per-user process limit have no Windows form.
NO_THREAD_LIMIT = ("Windows has no per-user limit on processes or threads (ulimit -u, setpriv) "
                   "that could refuse the runner's worker threads")


def run_thread_limited(exe, args, cwd, env, limit):
    """Runs exe as an unprivileged user, with at most `limit` processes (no limit for
    None); returns its Result and process id, which is also its main thread's
    identifier (setpriv and bash exec in place)."""
    # With a process limit of 1 the program starts (exec creates no process) but
    # every thread it creates is refused, whatever else the user runs.
    shell = f'ulimit -u {limit} && exec "$0" "$@"' if limit else 'exec "$0" "$@"'
    # The leak checker of an address-checked build needs a thread of its own at exit.
    env = dict(env, ASAN_OPTIONS=":".join(filter(None, (env.get("ASAN_OPTIONS"), "detect_leaks=0"))))
    proc = subprocess.Popen(AS_NOBODY + ["bash", "-c", shell, exe, *args], cwd=cwd, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    proc.stdout, proc.stderr = proc.communicate(timeout=120)
    return Result(proc), proc.pid


# Expected report texts, in the forms of several scripts.
def summary(verdict, passed=0, failed=0, ignored=0, measured=0, filtered=0):
    """The pretty and terse reports' closing lines, time masked."""
    return (f"\ntest result: {verdict}. {passed} passed; {failed} failed; {ignored} ignored; "
            f"{measured} measured; {filtered} filtered out; finished in {{T}}s\n\n")


def section(title, blocks, names):
    """A captured-output section: blocks are (name, output) pairs in arrival order."""
    text = "".join(f"---- {name} stdout ----\n{output}\n" for name, output in blocks)
    return (f"\n{title}:\n" + ("\n" + text if text else "") + f"\n{title}:\n"
            + "".join(f"    {name}\n" for name in sorted(names)))


def json_suite_start(count, seed=None):
    seed_member = f', "shuffle_seed": {seed}' if seed is not None else ""
    return f'{{ "type": "suite", "event": "started", "test_count": {count}{seed_member} }}\n'


def json_test_start(name):
    return f'{{ "type": "test", "event": "started", "name": "{name}" }}\n'


def json_test_ok(name):
    return f'{{ "type": "test", "name": "{name}", "event": "ok" }}\n'


def json_suite_end(event, passed=0, failed=0, ignored=0, filtered=0):
    """The JSON stream's last record, time masked."""
    return (f'{{ "type": "suite", "event": "{event}", "passed": {passed}, "failed": {failed}, '
            f'"ignored": {ignored}, "measured": 0, "filtered_out": {filtered}, "exec_time": {{T}} }}\n')


def junit_document(testcases, tests, failures=0, skipped=0):
    """The whole JUnit document around the given testcase elements."""
    return ('<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" package="test" id="0" '
            f'errors="0" failures="{failures}" tests="{tests}" skipped="{skipped}" >{testcases}'
            '<system-out/><system-err/></testsuite></testsuites>\n')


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
