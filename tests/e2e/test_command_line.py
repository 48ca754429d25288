#!/usr/bin/env python3
"""The real binary's command line: --help and -h (usage on standard output),
--version, and usage errors (one line on standard error, exit code 2), each
through pipes and on a pseudo-terminal, where nothing may be written to the
terminal nor its modes changed."""
import os
import re
import select
import subprocess
import sys
import termios
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_runner import parse_args, run_suite  # noqa: E402

BIN = None
DATA = None
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def project_version():
    """The version in the project's CMakeLists.txt."""
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(xtaldiv VERSION ([0-9.]+)", f.read()).group(1)


def licence_line():
    """The LICENSE file's copyright line and the licence's name, as --version gives them."""
    with open(os.path.join(SOURCE, "LICENSE")) as f:
        lines = f.read().splitlines()
    copyright_line = next(line for line in lines if line.startswith("Copyright (c) "))
    return f"{copyright_line}. {lines[0]}."


def usage_error(argument):
    return f"xtaldiv: unknown argument '{argument}' (see xtaldiv --help)\n"


class CommandLineTest(unittest.TestCase):
    CASES = [
        # arguments, exit code, standard output starts with, standard error
        (["--help"], 0, "Usage: xtaldiv [--help | --version]\n", ""),
        (["-h"], 0, "Usage: xtaldiv [--help | --version]\n", ""),
        (["--version"], 0, None, ""),
        (["10"], 2, "", usage_error("10")),
        (["--frequency=10"], 2, "", usage_error("--frequency=10")),
        (["--help", "extra"], 2, "", usage_error("extra")),
    ]

    def test_through_pipes(self):
        for args, code, out, err in self.CASES:
            with self.subTest(args=args):
                run = subprocess.run([BIN, *args], input=b"10\n", capture_output=True, timeout=10)
                self.assertEqual(run.returncode, code)
                self.assertEqual(run.stderr.decode(), err)
                if out is None:
                    self.assertEqual(run.stdout.decode(), f"xtaldiv {project_version()}\n{licence_line()}\n")
                elif out:
                    self.assertTrue(run.stdout.decode().startswith(out), run.stdout[:80])
                    self.assertIn("Exit status", run.stdout.decode())
                else:
                    self.assertEqual(run.stdout, b"", "a usage error runs nothing")

    def test_on_a_terminal_nothing_is_touched(self):
        for args, code, _, err in self.CASES:
            if code != 2:
                continue
            with self.subTest(args=args):
                master, slave = os.openpty()
                self.addCleanup(os.close, master)
                before = termios.tcgetattr(slave)
                run = subprocess.run([BIN, *args], stdin=slave, stdout=slave, stderr=subprocess.PIPE, timeout=10)
                after = termios.tcgetattr(slave)
                os.close(slave)
                self.assertEqual(run.returncode, code)
                self.assertEqual(run.stderr.decode(), err)
                self.assertEqual(before, after, "terminal modes changed")
                ready, _, _ = select.select([master], [], [], 0)
                written = b""
                if ready:
                    try:
                        written = os.read(master, 4096)
                    except OSError:  # EIO: nothing left and no writer
                        pass
                self.assertEqual(written, b"", "the program wrote to the terminal")


class UsageTextTest(unittest.TestCase):
    def test_help_is_the_posix_text(self):
        run = subprocess.run([BIN, "--help"], capture_output=True, timeout=10)
        with open(os.path.join(DATA, "usage", "posix.txt"), "rb") as f:
            self.assertEqual(run.stdout, f.read())


if __name__ == "__main__":
    opts, rest = parse_args()
    BIN = opts.bin
    DATA = opts.data
    sys.exit(run_suite("command line", rest))
