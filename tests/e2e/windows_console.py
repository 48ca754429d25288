#!/usr/bin/env python3
"""The Windows build on wine's console, in a real terminal emulator (tmux):
the 10 MHz worked example cell for cell with its colours, the line editor's
Esc, Backspace and Left, Ctrl+C taken as a character, Ctrl+Break ending the
program, the 1,236-line table with every row in tmux's scrollback, and after
every run exit code 0 (a fault: not 0) with the terminal's modes and the
console's modes, code page, cursor and colours as they were. Every case runs
on the display the console gets and again with the cell display forced
(XTALDIV_CONSOLE_CELLS); wine's console takes virtual-terminal output but
shows the sequences' bytes as text, so it gets the cell display either way.
--help through pipes is the Windows text.

Every run goes through the launcher tool (XTALDIV_CONSOLE_LAUNCHER): it
sends the console Ctrl+Break or the program a fault when asked (a terminal
has no key that wine turns into the break) and reports whether the console
is as before the program."""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_runner import parse_args, require_tmux, run_suite  # noqa: E402
from tmux_harness import TmuxRun, decode_colours  # noqa: E402

ARGS = None
PROMPT = "Crystal frequency  (MHz)   "
WINE_ENV = ("WINEPREFIX", "WINEDEBUG")
# How long a screen is waited for: wine on a loaded machine can take seconds.
WAIT = 30


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def transcript(keys: bytes) -> "list[str]":
    """The rows of the pipe session with the same keys."""
    run = subprocess.run(shlex.split(ARGS.emulator) + [ARGS.bin], input=keys, capture_output=True, check=True)
    return [line.rstrip() for line in run.stdout.decode("utf-8").split("\n")]


def colours(cell):
    # Wine's console shows light grey on black in the terminal's default colours.
    return (7 if cell.fg is None else cell.fg, 0 if cell.bg is None else cell.bg)


def pane_modes(run):
    tty = run.tmux("display-message", "-t", "t", "-p", "#{pane_tty}").strip()
    with open(tty) as t:
        return subprocess.run(["stty", "-a"], stdin=t, capture_output=True, text=True).stdout.split()


def terminal_modes_restored(run):
    """The pane's terminal modes are as before the program. Wine's console
    host puts them back as it ends, which can be just after the launcher has
    ended: the terminal is looked at until then."""
    with open(os.path.join(run.dir, "before")) as f:
        before = f.read()
    tty = run.tmux("display-message", "-t", "t", "-p", "#{pane_tty}").strip()

    def now():
        with open(tty) as t:
            return subprocess.run(["stty", "-g"], stdin=t, capture_output=True, text=True).stdout

    return run.wait_for(lambda: now() == before, WAIT)


class ConsoleTest(unittest.TestCase):
    FORCED = {}  # the program's environment beyond wine's

    def start(self):
        files = tempfile.mkdtemp(prefix="xtaldiv-wine-")
        self.addCleanup(shutil.rmtree, files, True)
        self.report = os.path.join(files, "report")
        self.trigger = os.path.join(files, "break")
        emulator = shlex.split(ARGS.emulator)
        args = emulator[1:] + [os.environ["XTALDIV_CONSOLE_LAUNCHER"], windows_path(self.report),
                               windows_path(self.trigger), windows_path(ARGS.bin)]
        env = dict({k: os.environ[k] for k in WINE_ENV if k in os.environ}, **self.FORCED)
        run = TmuxRun(emulator[0], 80, 25, env=env, args=" ".join(shlex.quote(a) for a in args))
        self.addCleanup(run.close)
        self.assertTrue(run.wait_text("(MHz)", WAIT), "no prompt")
        # Wine's console can show the first prompt a moment before it takes
        # the terminal's echo off: keys typed then would be echoed by the
        # terminal too, where the console does not know it.
        self.assertTrue(run.wait_for(lambda: "-echo" in pane_modes(run), WAIT), "terminal still echoes")
        return run

    def finish(self, run, ended_by_fault=False):
        self.assertTrue(run.ended(timeout=WAIT), "program did not end")
        if ended_by_fault:
            self.assertNotEqual(run.exit_code(), 0)
        else:
            self.assertEqual(run.exit_code(), 0)
        self.assertTrue(terminal_modes_restored(run), "terminal modes not restored")
        with open(self.report) as f:
            self.assertEqual(f.read(), "restored\n", "console not restored")
        self.assertTrue(run.cursor()[2], "cursor hidden after the end")

    def test_worked_example_10_cell_for_cell(self):
        run = self.start()
        run.send_text("10\r")
        self.assertTrue(run.wait_for(lambda: run.text().count("(MHz)") == 2, WAIT), "no second prompt")
        want = transcript(b"10\n")[:8]
        # Wine's console writes the console's 16 colours as SGR colours.
        screen = decode_colours(run.screen(), "16")
        bright_rows = {3, 4}  # 72.46377 and 73.52941 kHz lie inside 71.6 to 74.4
        for r, line in enumerate(want, start=1):
            row = screen[r - 1]
            text = "".join(c.char for c in row).rstrip()
            self.assertEqual(text, line, f"row {r}")
            for column, cell in enumerate(row[:len(line)], start=1):
                # A bright table line is bright from column 1: the spaces up to
                # its column 40 are written in its colour.
                expected = (15 if r in bright_rows else 7, 0)
                self.assertEqual(colours(cell), expected, f"row {r} column {column} {cell.char!r}")
        self.assertEqual(run.cursor()[:2], (28, 8))
        run.send_text("0\r")
        self.finish(run)

    def test_editing_keys(self):
        # Backspace and Left erase one character each, Esc the whole entry.
        # One key at a time, each seen on the screen before the next, so that
        # wine never gets an escape sequence cut in two.
        run = self.start()
        entry = lambda: run.text().split("\n")[0].rstrip()  # noqa: E731
        for keys, shown in ((b"19", "19"), (b"\x7f", "1"), (b"5", "15"), (b"\x1b[D", "1"), (b"7", "17"),
                            (b"\x1b", "")):
            run.send_hex(keys)
            self.assertTrue(run.wait_for(lambda: entry() == (PROMPT + shown).rstrip(), WAIT),
                            f"after {keys!r}: {entry()!r}")
        run.send_text("10\r")
        self.assertTrue(run.wait_text("75.75758", WAIT), "no table after editing")
        self.assertEqual(run.text().split("\n")[0].rstrip(), transcript(b"10\n")[0])
        run.send_text("0\r")
        self.finish(run)

    def test_ctrl_c_is_a_character(self):
        run = self.start()
        run.send_hex(b"\x03")
        self.assertTrue(run.wait_text(PROMPT + "\u2665", WAIT), "Ctrl+C not shown as code 3")
        run.send_text("\r")  # no number: the program ends
        self.finish(run)

    def test_break_ends_the_program(self):
        run = self.start()
        run.send_text("12")
        self.assertTrue(run.wait_text(PROMPT + "12", WAIT))
        open(self.trigger, "w").close()
        self.finish(run)
        self.assertNotIn("Error", run.text())

    def test_largest_table_every_row_in_the_scrollback(self):
        run = self.start()
        run.send_text("4692.16\r")
        self.assertTrue(run.wait_for(lambda: run.text(history=True).count("(MHz)") == 2, 60), "no second prompt")
        want = [line for line in transcript(b"4692.16\n") if line]
        self.assertEqual(len(want), 1237, "prompt with the first line, 1,235 more lines, the next prompt")
        shown = [line.rstrip() for line in run.text(history=True).split("\n") if line.strip()]
        self.assertEqual(shown[-len(want):], want)
        history = int(run.tmux("display-message", "-t", "t", "-p", "#{history_size}"))
        self.assertGreaterEqual(history, 1237 + 1 - 25, "rows that scrolled off are in the scrollback")
        run.send_text("0\r")
        self.finish(run)

    def test_fault_restores_the_console(self):
        # An access violation nothing handles ends the program; the console
        # is put back first.
        run = self.start()
        run.send_text("12")
        self.assertTrue(run.wait_text(PROMPT + "12", WAIT))
        with open(self.trigger, "w") as f:
            f.write("fault")
        self.finish(run, ended_by_fault=True)


class CellConsoleTest(ConsoleTest):
    """The same cases on the cell display, forced."""
    FORCED = {"XTALDIV_CONSOLE_CELLS": "1"}


class HelpTest(unittest.TestCase):
    def test_help_is_the_windows_text(self):
        run = subprocess.run(shlex.split(ARGS.emulator) + [ARGS.bin, "--help"], capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0)
        with open(os.path.join(ARGS.data, "usage", "windows.txt"), "rb") as f:
            self.assertEqual(run.stdout, f.read())


def main():
    global ARGS
    ARGS, rest = parse_args(lambda ap: ap.add_argument("--emulator", default="wine"))
    require_tmux()
    return run_suite("windows console", rest)


if __name__ == "__main__":
    sys.exit(main())
