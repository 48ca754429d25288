#!/usr/bin/env python3
"""The real binary in tmux under job control and terminal conventions: a stop
(SIGTSTP) gives the terminal back as it was found, a continue takes it over
again with the screen exactly as before; a stop by SIGSTOP is followed the
same way; resizing to a small terminal and back leaves the screen of the
transcript; NO_COLOR shows no colours and bright lines bold; COLUMNS and
LINES give the size of a terminal that reports none."""
import fcntl
import os
import pty
import re
import select
import signal
import subprocess
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_runner import run_suite  # noqa: E402
from tmux_harness import TmuxTestCase, tmux_suite_setup  # noqa: E402

BIN = None
PROMPT = "Crystal frequency  (MHz)   "


def transcript(keys: bytes) -> str:
    return subprocess.run([BIN], input=keys, capture_output=True).stdout.decode("utf-8")


def grid_rows(text: str, rows=25):
    """The console's rows from a transcript: its last `rows` lines, blank
    rows after them."""
    lines = [line.rstrip() for line in text.split("\n")]
    if lines and lines[-1] == "":
        lines.pop()
    lines = lines[-rows:]
    return lines + [""] * (rows - len(lines))


def rows_at_prompt(typed: bytes, rows=25):
    """The console's rows while the prompt after `typed` waits (the
    transcript ends the run with 0, which is not on the screen yet)."""
    lines = [line.rstrip() for line in transcript(typed + b"0\n").split("\n")]
    if lines and lines[-1] == "":
        lines.pop()
    lines[-1] = lines[-1][:-1].rstrip()
    lines = lines[-rows:]
    return lines + [""] * (rows - len(lines))


def run_rows(run):
    return int(run.tmux("display-message", "-t", "t", "-p", "#{pane_height}").strip())


class JobControlTest(TmuxTestCase):
    def start(self, columns=80, rows=25, env=None, own_process_group=True):
        # A foreground process group of its own, so that a stop really stops it.
        return super().start(columns, rows, env, own_process_group=own_process_group)

    def flags(self, run):
        """(cursor visible, autowrap on) as tmux sees them."""
        out = run.tmux("display-message", "-t", "t", "-p", "#{cursor_flag} #{wrap_flag}").split()
        return out[0] == "1", out[1] == "1"

    def rows_text(self, run, count=None):
        """The pane's rows, trailing blanks removed, as many as the pane has."""
        rows = [r.rstrip() for r in run.text().split("\n")]
        if rows and rows[-1] == "" and len(rows) > run_rows(run):
            rows.pop()
        return rows[:count] if count else rows

    def raw(self, run):
        modes = run.modes("-a")
        return "-icanon" in modes.split() and "-echo" in modes.split()

    def at_prompt_with_entry(self, run):
        """Two cycles and a half-typed entry; the screen and cursor then."""
        run.send_text("10\r")
        self.assertTrue(run.wait_text("75.75758"))
        run.send_text("12")
        self.assertTrue(run.wait_text(PROMPT + "12"))
        self.assertTrue(run.wait_for(lambda: self.raw(run)))
        return run.text(), run.cursor()

    def scribble(self, run):
        """What a shell could do to the screen while the program is stopped."""
        with open(run.pane_tty(), "w") as tty:
            tty.write("\x1b[2J\x1b[H$ jobs\r\n[1]+  Stopped    xtaldiv\r\n$ ")

    def test_stop_gives_the_terminal_back_and_continue_takes_it_over(self):
        run = self.start()
        screen, cursor = self.at_prompt_with_entry(run)
        self.assertEqual(cursor, (30, 8, True))
        pid = run.pid()
        os.kill(pid, signal.SIGTSTP)
        self.assertTrue(run.wait_for(lambda: run.process_state() == "T"), "the program did not stop")
        # Stopped: the modes found at start, the cursor visible on the entry's
        # next cell, autowrap on, the screen untouched.
        self.assertEqual(run.modes(), run.before_modes())
        self.assertEqual(run.cursor(), cursor)
        self.assertEqual(self.flags(run), (True, True))
        self.assertEqual(run.text(), screen)
        self.scribble(run)
        self.assertTrue(run.wait_text("Stopped"))
        os.kill(pid, signal.SIGCONT)
        # Continued: raw mode again, the screen and cursor exactly as before;
        # autowrap stays on (screen-256color defers its wrap).
        self.assertTrue(run.wait_for(lambda: run.text() == screen), "screen not repainted")
        self.assertTrue(run.wait_for(lambda: self.raw(run)), "not in raw mode again")
        self.assertEqual(run.cursor(), cursor)
        self.assertEqual(self.flags(run), (True, True))
        # It goes on where it was: the entry "12" is completed.
        run.send_text("\r")
        self.assertTrue(run.wait_text("75.00000"))
        run.send_text("0\r")
        self.finish(run)
        self.assertEqual(self.rows_text(run, 15), grid_rows(transcript(b"10\n12\n0\n"))[:15])

    def test_stop_twice_and_keys_typed_while_stopped(self):
        run = self.start()
        screen, cursor = self.at_prompt_with_entry(run)
        pid = run.pid()
        for _ in range(2):
            os.kill(pid, signal.SIGTSTP)
            self.assertTrue(run.wait_for(lambda: run.process_state() == "T"))
            self.assertEqual(run.modes(), run.before_modes())
            self.scribble(run)
            os.kill(pid, signal.SIGCONT)
            self.assertTrue(run.wait_for(lambda: run.text() == screen), "screen not repainted")
            self.assertTrue(run.wait_for(lambda: self.raw(run)))
        run.send_text("\x1b")  # Esc erases the entry
        self.assertTrue(run.wait_for(lambda: self.rows_text(run)[7] == PROMPT.rstrip()))
        run.send_text("4.194304\r")
        self.assertTrue(run.wait_text("77.67230"))
        run.send_text("0\r")
        self.finish(run)
        self.assertEqual(self.rows_text(run, 18), grid_rows(transcript(b"10\n4.194304\n0\n"))[:18])

    def test_stop_sent_with_a_long_table(self):
        # A long table: 2000 MHz gives about 570 lines that scroll the screen;
        # the stop arrives while it prints or just after.
        run = self.start()
        pid = run.pid()
        run.send_text("2000\r")
        os.kill(pid, signal.SIGTSTP)
        self.assertTrue(run.wait_for(lambda: run.process_state() in ("T", None)))
        if run.process_state() == "T":
            self.assertEqual(run.modes(), run.before_modes())
            self.scribble(run)
            os.kill(pid, signal.SIGCONT)
        # At the next prompt the screen is the transcript's.
        want = rows_at_prompt(b"2000\n")
        self.assertTrue(run.wait_for(lambda: self.rows_text(run, 25) == want, timeout=20),
                        f"screen at the next prompt:\n{run.text()}")
        run.send_text("0\r")
        self.finish(run)

    def test_continue_after_sigstop_takes_the_terminal_over_again(self):
        run = self.start()
        screen, cursor = self.at_prompt_with_entry(run)
        pid = run.pid()
        os.kill(pid, signal.SIGSTOP)
        self.assertTrue(run.wait_for(lambda: run.process_state() == "T"))
        # A shell puts its own modes back and draws.
        subprocess.run(["stty", "-F", run.pane_tty(), run.before_modes()], check=True)
        self.scribble(run)
        self.assertFalse(self.raw(run))
        os.kill(pid, signal.SIGCONT)
        self.assertTrue(run.wait_for(lambda: self.raw(run)), "not in raw mode again")
        self.assertTrue(run.wait_for(lambda: run.text() == screen), "screen not repainted")
        self.assertEqual(run.cursor(), cursor)
        run.send_text("\r0\r")
        self.finish(run)

    def test_enter_typed_while_stopped_ends_the_line(self):
        # Typed in the shell's modes, where ICRNL makes the Enter an LF: it
        # waits in the terminal's queue and is the entry's Enter after the
        # continue.
        run = self.start()
        self.assertTrue(run.wait_for(lambda: self.raw(run)))
        pid = run.pid()
        os.kill(pid, signal.SIGTSTP)
        self.assertTrue(run.wait_for(lambda: run.process_state() == "T"), "the program did not stop")
        self.assertEqual(run.modes(), run.before_modes())
        run.send_text("10\r")
        self.assertTrue(run.wait_text("10"), "the terminal did not take the keys")
        os.kill(pid, signal.SIGCONT)
        self.assertTrue(run.wait_text("75.75758"), f"no table without a second Enter:\n{run.text()}")
        run.send_text("0\r")
        self.finish(run)

    def test_stop_and_continue_back_to_back_never_leave_it_stopped(self):
        # kill -TSTP and kill -CONT one right after the other: however the
        # program takes them, once the continue is sent it is not stopped
        # (a stop after the continue would last for ever).
        run = self.start()
        self.assertTrue(run.wait_for(lambda: self.raw(run)))
        pid = run.pid()
        for n in range(1000):
            os.kill(pid, signal.SIGTSTP)
            os.kill(pid, signal.SIGCONT)
            if run.process_state() == "T":
                self.assertTrue(run.wait_for(lambda: run.process_state() != "T", timeout=2),
                                f"left stopped after pair {n + 1}")
        self.assertTrue(run.wait_for(lambda: self.raw(run)), "not in raw mode after the pairs")
        run.send_text("10\r")
        self.assertTrue(run.wait_text("75.75758"))
        run.send_text("0\r")
        self.finish(run)

    def test_resize_small_and_back(self):
        run = self.start(own_process_group=False)
        keys = [b"10\r", b"12\r", b"4.194304\r", b"10\r", b"0.5\r"]
        run.send_hex(keys[0])
        self.assertTrue(run.wait_text("75.75758"))
        run.resize(30, 8)
        # The grid's top-left, clipped: rows 1 to 8, columns 1 to 30.
        want = rows_at_prompt(b"10\n")
        self.assertTrue(run.wait_for(lambda: self.rows_text(run) == [w[:30].rstrip() for w in want[:8]]),
                        f"small screen {self.rows_text(run)!r}")
        # Cycles on the small terminal: the grid scrolls while only 8 of its
        # rows are shown, those around the cursor: its lowest, with the prompt.
        for k in keys[1:]:
            run.send_hex(k)
        want = rows_at_prompt(b"".join(keys).replace(b"\r", b"\n"))
        self.assertTrue(run.wait_for(lambda: self.rows_text(run) == [w[:30].rstrip() for w in want[17:]]),
                        f"small screen after scrolling {self.rows_text(run)!r}")
        run.resize(25, 4)
        self.assertTrue(run.wait_for(lambda: self.rows_text(run) == [w[:25].rstrip() for w in want[21:]]),
                        f"screen of 25 x 4 {self.rows_text(run)!r}")
        run.resize(80, 25)
        want = rows_at_prompt(b"".join(keys).replace(b"\r", b"\n"))
        self.assertTrue(run.wait_for(lambda: self.rows_text(run, 25) == want),
                        f"screen after growing back:\n{run.text()}\nwant:\n" + "\n".join(want))
        self.assertEqual(run.cursor(), (len(PROMPT) + 1, 25, True))
        # Every cell in the colour the grid gives it: no cell left in
        # another colour by the resizing.
        screen = run.screen()
        for row in screen[:25]:
            for cell in row:
                self.assertIn(cell.fg, (7, 15))
                self.assertEqual(cell.bg, 0)
        run.send_text("0\r")
        self.finish(run)

    def test_a_short_pane_shows_the_prompt_row_with_the_typed_text(self):
        # Shrunk to 48 x 12 during the 10 MHz example, with the prompt below
        # row 12: the pane shows the grid's rows around the cursor, so the
        # entry being typed is in sight; grown back, the grid from the top.
        run = self.start(own_process_group=False)
        run.send_text("20\r10\r")
        self.assertTrue(run.wait_for(lambda: run.text().count("(MHz)") == 3))
        run.resize(48, 12)
        self.assertTrue(run.wait_for(lambda: run_rows(run) == 12))
        run.send_text("4.19")
        want = rows_at_prompt(b"20\n10\n")
        prompt_row = max(i for i, w in enumerate(want) if w.startswith(PROMPT.rstrip()))
        self.assertEqual(prompt_row, 17)  # the grid's row 18
        want[prompt_row] = PROMPT + "4.19"
        shown = [w[:48].rstrip() for w in want[prompt_row - 11:prompt_row + 1]]
        self.assertTrue(run.wait_for(lambda: self.rows_text(run) == shown),
                        f"short pane {self.rows_text(run)!r}")
        self.assertEqual(run.cursor()[:2], (len(PROMPT) + 5, 12))
        run.resize(80, 25)
        self.assertTrue(run.wait_for(lambda: self.rows_text(run, 25) == want),
                        f"screen after growing back:\n{run.text()}")
        self.assertEqual(run.cursor()[:2], (len(PROMPT) + 5, prompt_row + 1))
        run.send_text("\r0\r")
        self.finish(run)

    def test_no_color_shows_bright_lines_bold_and_no_colours(self):
        run = self.start(env={"NO_COLOR": "1"}, own_process_group=False)
        run.send_text("10\r")
        self.assertTrue(run.wait_text("75.75758"))
        self.assertTrue(run.wait_for(lambda: run.text().count("(MHz)") == 2))
        raw = run.tmux("capture-pane", "-t", "t", "-p", "-e")
        for params in re.findall(r"\x1b\[([0-9;]*)m", raw):
            for p in params.split(";"):
                # 39 and 49 (default colours) are tmux's own; no colour is set.
                colour = p and (30 <= int(p) <= 38 or 40 <= int(p) <= 48 or 90 <= int(p) <= 107)
                self.assertFalse(colour, f"colour SGR {params!r}")
        screen = run.screen()
        bright = {4: True, 5: True}
        for r in range(1, 7):
            row = screen[r - 1]
            self.assertTrue("".join(c.char for c in row[39:70]).startswith("÷"))
            self.assertEqual({c.bold for c in row[39:70]}, {bright.get(r + 1, False)}, f"row {r}")
            self.assertEqual({c.fg for c in row[39:70]} | {c.bg for c in row[39:70]}, {None})
        self.assertEqual({c.bold for c in screen[0][:27]}, {False})
        self.assertEqual(self.rows_text(run, 8), rows_at_prompt(b"10\n")[:8])
        run.send_text("0\r")
        self.finish(run)

    def test_no_color_empty_keeps_the_colours(self):
        run = self.start(env={"NO_COLOR": ""}, own_process_group=False)
        run.send_text("10\r")
        self.assertTrue(run.wait_text("75.75758"))
        self.assertTrue(run.wait_for(lambda: run.text().count("(MHz)") == 2))
        screen = run.screen()
        self.assertEqual({c.fg for c in screen[3][39:70]}, {15})
        self.assertEqual({c.fg for c in screen[1][39:70]}, {7})
        run.send_text("0\r")
        self.finish(run)


def run_on_sizeless_pty(env_extra, keys):
    """The binary on a pseudo-terminal that reports no size; all it wrote."""
    leader, follower = pty.openpty()  # a new pty reports 0 x 0
    env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "LINES", "NO_COLOR")}
    env.update(TERM="xterm", **env_extra)
    proc = subprocess.Popen([BIN], stdin=follower, stdout=follower, stderr=subprocess.DEVNULL, env=env,
                            start_new_session=True)
    os.close(follower)
    out = b""
    sent = False
    ended = False
    end = time.monotonic() + 10
    # Read to the end of file (EIO once the program has closed its side), so
    # that nothing it wrote just before ending is lost.
    while time.monotonic() < end:
        ready, _, _ = select.select([leader], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(leader, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                ended = True
                break
            out += chunk
        if not sent and b"MHz" in out:
            os.write(leader, keys)
            sent = True
    if not ended:
        proc.kill()
    proc.wait(timeout=5)
    os.close(leader)
    if not ended:
        raise TimeoutError(f"no end of output within 10 s; got {out!r}")
    return out.decode("utf-8", "replace")


SEQUENCE = re.compile(r"\x1b\[([0-9;?]*)([@-~])|([\r\n])|([^\x1b\r\n])")


class BackgroundTest(unittest.TestCase):
    def test_keys_from_a_file_in_the_background_draw_and_end(self):
        # `xtaldiv < keys &` under a shell with job control: the terminal is
        # drawn on but its modes are left alone, so no SIGTTOU stops the run.
        keys = os.path.join(os.path.dirname(os.path.abspath(BIN)), "background-keys")
        with open(keys, "wb") as f:
            f.write(b"10\n0\n")
        self.addCleanup(os.unlink, keys)
        leader, follower = pty.openpty()
        env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR",)}
        env["TERM"] = "xterm-256color"
        script = 'set -m; "$0" < "$1" & wait $!; echo "rc=$?"'
        # The pseudo-terminal as the shell's controlling terminal, the shell's
        # group in its foreground.
        proc = subprocess.Popen(["sh", "-c", script, BIN, keys], stdin=follower, stdout=follower,
                                stderr=follower, env=env, start_new_session=True,
                                preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(follower)
        out = b""
        end = time.monotonic() + 10
        while time.monotonic() < end and b"rc=" not in out:
            ready, _, _ = select.select([leader], [], [], 0.1)
            if ready:
                try:
                    out += os.read(leader, 65536)
                except OSError:
                    break
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
        proc.wait(timeout=5)
        os.close(leader)
        self.assertIn(b"75.75758", out, "the table was not drawn")
        self.assertIn(b"rc=0", out, "the run did not end by itself")


def drawn_cells(output):
    """The (row, column) of every glyph drawn and every cell erased (ECH),
    following the cursor motions the display uses (CUP, CHA, CUF, CR, LF;
    nothing scrolls above row 1)."""
    row = column = 1
    cells = []
    for params, final, control, glyph in SEQUENCE.findall(output):
        numbers = [int(p) if p else 0 for p in params.split(";")] if params and "?" not in params else []
        if final == "H":
            numbers += [0, 0]
            row, column = max(numbers[0], 1), max(numbers[1], 1)
        elif final == "G":
            column = max(numbers[0] if numbers else 1, 1)
        elif final == "C":
            column += max(numbers[0] if numbers else 1, 1)
        elif control == "\r":
            column = 1
        elif control == "\n":
            row += 1
        elif final == "X":
            cells += [(row, c) for c in range(column, column + max(numbers[0] if numbers else 1, 1))]
        elif glyph:
            cells.append((row, column))
            column += 1
    return cells


class SizeFromEnvironmentTest(unittest.TestCase):
    def test_columns_and_lines_give_the_size_of_a_sizeless_terminal(self):
        # 30 x 6: a 40-column grid of 6 rows; nothing drawn right of column 30
        # or below row 6.
        output = run_on_sizeless_pty({"COLUMNS": "30", "LINES": "6"}, b"10\r0\r")
        cells = drawn_cells(output)
        self.assertTrue(cells)
        self.assertLessEqual(max(c for _, c in cells), 30)
        first_screen = drawn_cells(output.split("\x1b[?25h")[0])  # up to the cursor shown at the prompt
        self.assertEqual(max(r for r, _ in first_screen), 6)
        # The size may be wrong: autowrap off while drawing, even where xterm's
        # wrap would be deferred, and on again at the end.
        self.assertTrue(output.startswith("\x1b[?7l"), repr(output[:20]))
        self.assertGreater(output.rfind("\x1b[?7h"), output.rfind("\x1b[?7l"))

    def test_without_them_the_size_is_80_by_25(self):
        output = run_on_sizeless_pty({}, b"10\r0\r")
        first_screen = drawn_cells(output.split("\x1b[?25h")[0])  # up to the cursor shown at the prompt
        self.assertEqual(max(r for r, _ in first_screen), 25)
        self.assertGreaterEqual(max(c for _, c in drawn_cells(output)), 40)  # the table line from column 40


def main():
    global BIN
    BIN, rest = tmux_suite_setup()
    return run_suite("job control", rest)


if __name__ == "__main__":
    sys.exit(main())
