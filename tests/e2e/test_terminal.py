#!/usr/bin/env python3
"""The real binary in a real terminal emulator (tmux): the worked examples
with their colours, the layout rules, error reports, the break key, the line
editor's keys, 40-column terminals and the options; after every run the exit
code is 0, the terminal modes (stty -g) are what they were, the cursor is
visible and autowrap is back on."""
import itertools
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_runner import run_suite  # noqa: E402
from tmux_harness import COLOUR_MODES, TmuxRun, TmuxTestCase, tmux_suite_setup  # noqa: E402

BIN = None
PROMPT = "Crystal frequency  (MHz)   "


def transcript(keys: bytes, env=None) -> str:
    environment = dict(os.environ)
    environment.update(env or {})
    return subprocess.run([BIN], input=keys, capture_output=True, env=environment).stdout.decode("utf-8")


class TerminalTest(TmuxTestCase):
    def rows_text(self, run, count):
        return [r.rstrip() for r in run.text().split("\n")[:count]]

    def type_and_settle(self, run, text, needle):
        run.send_text(text)
        self.assertTrue(run.wait_text(needle), f"{needle!r} not shown")

    def test_worked_example_10_text_and_colours(self):
        for colours in COLOUR_MODES:
            with self.subTest(colours=colours):
                run = self.start(colours=colours)
                self.type_and_settle(run, "10\r", "75.75758")
                self.assertTrue(run.wait_for(lambda: run.text().count("(MHz)") == 2))
                want = transcript(b"10\n").split("\n")
                self.assertEqual(self.rows_text(run, 8), [w.rstrip() for w in want[:8]])
                screen = run.screen()
                bright = {2: False, 3: False, 4: True, 5: True, 6: False, 7: False}
                for r in range(1, 7):
                    row = screen[r - 1]
                    self.assertEqual("".join(c.char for c in row[39:70]).startswith("÷"), True)
                    fg = {c.fg for c in row[39:70]}
                    self.assertEqual(fg, {15 if bright.get(r + 1) else 7}, f"row {r} colours {fg}")
                    self.assertEqual({c.bg for c in row[39:70]}, {0})
                    # In 16 colours a bright line is bold too (many themes draw 37 and 97 alike).
                    want_bold = colours == "16" and bright.get(r + 1, False)
                    self.assertEqual({c.bold for c in row[39:70]}, {want_bold}, f"row {r} bold")
                self.assertEqual({c.fg for c in screen[0][:27]}, {7})  # the prompt in light grey
                self.assertEqual({c.bold for c in screen[0][:27]}, {False})
                # The cursor waits after the second prompt.
                self.assertEqual(run.cursor()[:2], (28, 8))
                run.send_text("0\r")
                self.finish(run)

    def test_keys_from_a_pipe_drawn_on_the_terminal(self):
        # printf '10\n4.194304\n' | xtaldiv on a terminal: the screen is drawn
        # with its colours, and the end of the input ends the run.
        folder = tempfile.mkdtemp(prefix="xtaldiv-piped-")
        self.addCleanup(shutil.rmtree, folder, True)
        script = os.path.join(folder, "piped.sh")
        with open(script, "w") as f:
            f.write("printf '10\\n4.194304\\n' | \"$1\"\n")
        run = TmuxRun("/bin/sh", args=f"{shlex.quote(script)} {shlex.quote(BIN)}")
        self.addCleanup(run.close)
        self.finish(run)
        want = [w.rstrip() for w in transcript(b"10\n4.194304\n").split("\n")]
        self.assertEqual(self.rows_text(run, 13), want[:13])
        screen = run.screen()
        self.assertEqual({c.fg for c in screen[3][39:70]}, {15})  # 68: bright
        self.assertEqual({c.fg for c in screen[1][39:70]}, {7})   # 70: light grey

    def test_keys_from_the_terminal_output_redirected(self):
        # xtaldiv | tee log, xtaldiv > log: the screen is drawn on the
        # terminal while the user types, and log is the pipe's transcript of
        # the same keys, byte for byte. 4692.16 scrolls 1,236 lines through.
        for redirect in ('| tee "$2" > /dev/null', '| tee "$2"', '> "$2"'):
            with self.subTest(redirect=redirect):
                folder = tempfile.mkdtemp(prefix="xtaldiv-redirected-")
                script, log = os.path.join(folder, "run.sh"), os.path.join(folder, "log")
                with open(script, "w") as f:
                    f.write(f'"$1" {redirect}\n')
                run = TmuxRun("/bin/sh", args=f"{shlex.quote(script)} {shlex.quote(BIN)} {shlex.quote(log)}")
                self.addCleanup(run.close)
                self.assertTrue(run.wait_text(PROMPT.rstrip()), "no prompt on the terminal")
                self.type_and_settle(run, "10", PROMPT + "10")
                self.type_and_settle(run, "\r", "75.75758")
                self.assertEqual(run.cursor()[:2], (28, 8))
                screen = run.screen()
                self.assertEqual({c.fg for c in screen[3][39:70]}, {15})  # 68: bright
                run.send_text("4692.16\r")
                # The grid's last rows, undisturbed by the transcript: the
                # last 25 lines of the pipe's transcript of the same keys.
                want = [w.rstrip() for w in transcript(b"10\n4692.16\n").split("\n")[:-1]][-25:]
                self.assertTrue(run.wait_for(lambda: self.rows_text(run, 25) == want, timeout=20),
                                self.rows_text(run, 25))
                run.send_text("0\r")
                self.finish(run)
                with open(log, "rb") as f:
                    self.assertEqual(f.read().decode("utf-8"), transcript(b"10\n4692.16\n0\n"))

    def test_keys_from_a_terminal_that_is_not_controlling(self):
        # No controlling terminal to draw on (setsid): the transcript alone,
        # as with output redirected before, and the keys still work.
        folder = tempfile.mkdtemp(prefix="xtaldiv-setsid-")
        script, log = os.path.join(folder, "run.sh"), os.path.join(folder, "log")
        with open(script, "w") as f:
            f.write('setsid -w "$1" > "$2"\n')
        run = TmuxRun("/bin/sh", args=f"{shlex.quote(script)} {shlex.quote(BIN)} {shlex.quote(log)}")
        self.addCleanup(run.close)
        # Nothing shows that the program runs but its keyboard's raw mode.
        self.assertTrue(run.wait_for(lambda: run.modes() != run.before_modes()), "raw mode never entered")
        run.send_text("10\r0\r")
        self.finish(run)
        self.assertNotIn("(MHz)", run.text())
        with open(log, "rb") as f:
            self.assertEqual(f.read().decode("utf-8"), transcript(b"10\n0\n"))

    def test_worked_examples_colours(self):
        # Rows of each table in order, bright (15) or light grey (7), text equal to the transcript.
        cases = {"20": [7, 7, 15, 15, 15, 15, 15, 7, 7], "4.194304": [7, 15, 7, 7], "1": [7]}
        for colours in COLOUR_MODES:
            for typed, rows in cases.items():
                with self.subTest(colours=colours, typed=typed):
                    run = self.start(colours=colours)
                    self.type_and_settle(run, typed + "\r", PROMPT + typed)
                    self.assertTrue(run.wait_for(lambda: run.text().count("(MHz)") == 2))
                    want = [w.rstrip() for w in transcript(typed.encode() + b"\n").split("\n")]
                    self.assertEqual(self.rows_text(run, len(rows) + 2), want[:len(rows) + 2])
                    screen = run.screen()
                    for r, colour in enumerate(rows):
                        self.assertEqual({c.fg for c in screen[r][39:70]}, {colour}, f"{typed} row {r + 1}")
                        self.assertEqual({c.bold for c in screen[r][39:70]}, {colours == "16" and colour == 15},
                                         f"{typed} row {r + 1} bold")
                    run.send_text("0\r")
                    self.finish(run)

    def test_layout_rules(self):
        run = self.start()
        # 0.5: no table line, no empty line; a 13-character entry moves the line down.
        self.type_and_settle(run, "0.5\r", PROMPT + "0.5\n" + PROMPT.rstrip())
        self.type_and_settle(run, "10.0000000000\r", "75.75758")
        run.send_text("0\r")
        self.finish(run)
        rows = self.rows_text(run, 12)
        self.assertEqual(rows[0], PROMPT + "0.5")
        self.assertEqual(rows[1], PROMPT + "10.0000000000")
        self.assertEqual(rows[2], " " * 39 + "÷   71 ÷ 2    =    70.42254 kHz")

    def test_error_reports(self):
        cases = (("0.15", ["", "Error 11 at pgm-ctr: "]), ("5000", ["Error 6 at pgm-ctr: "]))
        for colours, (typed, rows_after) in itertools.product(COLOUR_MODES, cases):
            with self.subTest(colours=colours, typed=typed):
                run = self.start(colours=colours)
                run.send_text(typed + "\r")
                self.finish(run)
                rows = self.rows_text(run, 5)
                self.assertTrue(rows[0].startswith(PROMPT + typed))
                tail = rows[1:1 + len(rows_after)]
                for got, want in zip(tail, rows_after):
                    self.assertTrue(got.startswith(want), f"{got!r} vs {want!r}")
                    if want:
                        self.assertTrue(got[len(want):].isdigit())
                report_row = run.screen()[len(rows_after)]
                self.assertEqual({c.fg for c in report_row[:5]}, {7})

    def test_break_while_the_table_prints(self):
        # Five tables of 1,236 lines typed ahead while the program is held
        # (with tmux running it may print all five before tmux is stopped),
        # then tmux stopped and the program let go: it soon blocks writing
        # (the terminal's buffers hold far less than the five tables); the
        # break comes then, and tmux goes on. The program must stop within
        # the table it was writing.
        run = self.start()
        entries = "4692.16\r" * 5
        server = int(run.tmux("display-message", "-p", "#{pid}").strip())
        pid = run.pid()
        os.kill(pid, signal.SIGSTOP)
        try:
            self.assertTrue(run.wait_for(lambda: run.process_state() == "T"))
            run.send_text(entries)
            self.assertTrue(run.wait_for(lambda: run.input_queued() == len(entries)), "the keys never arrived")
            os.kill(server, signal.SIGSTOP)
        finally:
            os.kill(pid, signal.SIGCONT)
        try:
            self.assertTrue(run.wait_for(run.blocked_writing, timeout=30), "the program never blocked writing")
            os.kill(pid, signal.SIGQUIT)  # what Ctrl+\ sends
        finally:
            os.kill(server, signal.SIGCONT)
        self.finish(run)
        rows = [r.rstrip() for r in run.text(history=True).split("\n")]
        self.assertNotIn("Error", "\n".join(rows))
        # The last cycle shown is the one the break cut: its entry typed, then
        # part of its table (a break found at the next prompt instead would
        # end it before the entry is echoed).
        last = max(i for i, r in enumerate(rows) if r.startswith(PROMPT.rstrip()))
        self.assertEqual(rows[last][:len(PROMPT) + 7], PROMPT + "4692.16")
        self.assertLess(sum(r.count("kHz") for r in rows[last:]), 1236, "the break did not stop the table")

    def test_signals_end_the_program_and_restore_the_terminal(self):
        # SIGINT, SIGTERM and SIGHUP act as the break key, at the prompt and while a table prints.
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            for while_printing in (False, True):
                with self.subTest(signal=number.name, printing=while_printing):
                    run = self.start()
                    if while_printing:
                        run.send_text("4692.16\r")
                        self.assertTrue(run.wait_text("\u00f7"))
                    else:
                        self.type_and_settle(run, "12", PROMPT + "12")
                    os.kill(run.pid(), number)
                    self.finish(run)
                    self.assertNotIn("Error", run.text(history=True))

    def test_break_at_the_prompt_discards_type_ahead(self):
        run = self.start()
        self.type_and_settle(run, "12", PROMPT + "12")
        run.send_hex(b"\x1cecho LEAK\r")
        self.finish(run)
        self.assertEqual(run.leftover_input(), "")
        self.assertNotIn("LEAK", run.text())
        self.assertIn(PROMPT + "12", run.text())

    def test_ctrl_c_is_an_ordinary_character(self):
        run = self.start()
        run.send_hex(b"14\x03\r")
        self.assertTrue(run.wait_text("(MHz)   14\u2665"))  # code 3 shows as its glyph
        self.assertFalse(run.ended(timeout=0.3))
        run.send_text("0\r")
        self.finish(run)

    def test_editing_keys(self):
        run = self.start()
        run.send_hex(b"12\x7f5")          # DEL from the terminal erases
        self.assertTrue(run.wait_for(lambda: self.rows_text(run, 1)[0] == PROMPT + "15"))
        run.send_hex(b"9\x1b[Dx")        # Left arrow erases
        self.assertTrue(run.wait_for(lambda: self.rows_text(run, 1)[0] == PROMPT + "15x"))
        run.send_hex(b"\x1b")            # Esc alone (nothing within 50 ms) erases all
        self.assertTrue(run.wait_for(lambda: self.rows_text(run, 1)[0] == PROMPT.rstrip()))
        run.send_hex(b"10\r")
        self.assertTrue(run.wait_text("75.75758"))
        self.assertEqual(self.rows_text(run, 1)[0][:40], (PROMPT + "10").ljust(39) + "\u00f7")
        run.send_text("0\r")
        self.finish(run)

    def test_esc_then_a_digit(self):
        # A multiplexer passes a quick Esc and the next key as one ESC x: the
        # entry is erased and the digit is its first character, whether the
        # two come in one write or the digit 0.4 s later.
        for together in (True, False):
            with self.subTest(together=together):
                run = self.start()
                self.type_and_settle(run, "99", PROMPT + "99")
                if together:
                    run.send_hex(b"\x1b1")
                else:
                    run.send_hex(b"\x1b")
                    time.sleep(0.4)  # the gap itself is under test, not a wait for the program
                    run.send_hex(b"1")
                self.assertTrue(run.wait_for(lambda: self.rows_text(run, 1)[0] == PROMPT + "1"),
                                self.rows_text(run, 1))
                self.type_and_settle(run, "0\r", "75.75758")
                self.assertEqual(self.rows_text(run, 1)[0][:40], (PROMPT + "10").ljust(39) + "\u00f7")
                run.send_text("0\r")
                self.finish(run)

    def test_forty_columns(self):
        run = self.start(columns=60)
        self.type_and_settle(run, "10\r", "75.75758")
        run.send_text("0\r")
        self.finish(run)
        rows = self.rows_text(run, 4)
        # The 39 blanks of the column move stay alone; the items stand in columns 1 to 31.
        self.assertEqual(rows[0], PROMPT + "10")
        self.assertEqual(rows[1], "\u00f7   71 \u00f7 2    =    70.42254 kHz")

    def test_options_give_the_same_screen(self):
        screens = []
        for env in ({}, {"87": "N"}, {"87 ": "Y"}, {"cgasnowchk": "y"}, {"CGASNOWCHK": "Y"}, {"101KEY": "N"},
                    {"87": "Y", "HERC": "N", "VGA": "N"}):
            run = self.start(env=env)
            self.type_and_settle(run, "4.194304\r", "77.67230")
            run.send_text("0.15\r")
            self.finish(run)
            screens.append(run.text())
        for s in screens[1:]:
            self.assertEqual(s, screens[0])


def main():
    global BIN
    BIN, rest = tmux_suite_setup()
    return run_suite("terminal", rest)


if __name__ == "__main__":
    sys.exit(main())
