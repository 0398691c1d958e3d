"""What only a Windows build has to show: text that is not valid UTF-16, Unicode that
reaches the program through the wide command line, and a program that needs no DLL of
its own. Run against the .exe files under Wine (DLT_PLATFORM=windows)."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness

WINDOWS = harness.WINDOWS
SPAWN = os.environ.get("DLT_WIDE_SPAWN", "")
LONE = "\\uD800"  # a high surrogate with no low one: wide_spawn's escape for it
Z = ["-Z", "unstable-options"]
CHANNEL = "the unstable channel (set SYNTH_TEST_UNSTABLE_FEATURES)"


def spawn(settings, args, cwd=None):
    """Runs the synthetic suite through wide_spawn.exe, which hands it settings and
    arguments with wide_spawn's escapes decoded."""
    argv = harness.command(SPAWN, [*[f"{k}={v}" for k, v in settings.items()], "--", harness.SYNTH, *args])
    env = harness.synth_env("alpha_case|pass;beta_case|pass;gr\u00fc\u00dfe_case|pass")
    return harness.run_command(argv, cwd=cwd, env=env)


@unittest.skipUnless(WINDOWS, "checks of the Windows build only; its Linux counterparts are in tests/blackbox")
class WideText(unittest.TestCase):
    def test_text_that_is_not_utf16_counts_as_invalid_text(self):
        # As bytes that are not UTF-8 do elsewhere: a setting counts as unset, an
        # argument is taken as it is and matches nothing.
        cases = [
            ("a setting counts as unset", {"SYNTH_TEST_THREADS": LONE}, [], 0, b"3 passed; 0 failed", b""),
            ("a gating setting counts as unset", {"SYNTH_TEST_UNSTABLE_FEATURES": LONE}, Z, 101, b"",
             f"error: the option `Z` is only accepted on {CHANNEL}\n".encode()),
            ("a filter matches no name", {}, [f"alpha{LONE}"], 0, b"0 passed; 0 failed; 0 ignored; 0 measured; "
             b"3 filtered out", b""),
        ]
        for what, settings, args, status, in_stdout, stderr in cases:
            with self.subTest(what):
                r = spawn(settings, args)
                self.assertEqual((r.status, r.stderr), (status, stderr), r)
                self.assertIn(in_stdout, r.stdout)

    def test_unicode_arrives_whole_through_the_wide_command_line(self):
        r = spawn({}, ["--exact", "gr\\u00fc\\u00dfe_case"])
        self.assertEqual(r.status, 0, r)
        self.assertIn("test gr\u00fc\u00dfe_case ... ok\n".encode(), r.stdout)
        self.assertIn(b"1 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out", r.stdout)
        with tempfile.TemporaryDirectory() as tmp:
            r = spawn({}, ["--logfile", "l\\u00f6g \\u6d4b.txt", "--exact", "alpha_case"], cwd=tmp)
            self.assertEqual(r.status, 0, r)
            # Wine keeps a file's UTF-16 name as UTF-8 on the Linux side.
            with open(os.path.join(tmp, "l\u00f6g \u6d4b.txt"), "rb") as f:
                self.assertEqual(f.read(), b"ok alpha_case\n")


@unittest.skipUnless(WINDOWS, "checks of the Windows build only")
class StaticImage(unittest.TestCase):
    def test_the_executables_import_only_system_dlls(self):
        objdump = shutil.which("x86_64-w64-mingw32-objdump")
        self.assertIsNotNone(objdump, "binutils-mingw-w64-x86-64 provides the PE reader")
        for exe in (harness.EXE, harness.SYNTH):
            with self.subTest(exe=os.path.basename(exe)):
                headers = subprocess.run([objdump, "-p", exe], capture_output=True, check=True).stdout
                dlls = {name.decode().lower() for name in re.findall(rb"DLL Name: (\S+)", headers)}
                self.assertTrue(dlls, headers[:200])
                self.assertLessEqual(dlls, {"kernel32.dll", "msvcrt.dll", "shell32.dll"})


if __name__ == "__main__":
    unittest.main()
