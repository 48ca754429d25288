#!/usr/bin/env python3
"""The real binary in tmux with TERM dumb or empty: the teletype display.
The prompt shows before the first key, every key echoes, Backspace and Esc
erase with BS space BS, the tables come line by line with the transcript's
text, and no byte the program writes belongs to an escape sequence; every
way out leaves the terminal as it was; with keys from a pipe the terminal's
modes stay the shell's while the program runs."""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_runner import parse_args, require_tmux, run_suite  # noqa: E402
from tmux_harness import TmuxRun, TmuxTestCase  # noqa: E402

BIN = None
PROMPT = "Crystal frequency  (MHz)   "


def transcript_rows(keys: bytes):
    out = subprocess.run([BIN], input=keys, capture_output=True, check=True).stdout.decode("utf-8")
    return out.split("\n")[:-1]


class DumbTerminalTest(TmuxTestCase):
    def start_dumb(self, term="dumb"):
        return self.start(env={"TERM": term}, record=True)

    def screen_rows(self, run, count):
        return [r.rstrip() for r in run.text().split("\n")[:count]]

    def type_and_see(self, run, text, row_text):
        run.send_text(text)
        self.assertTrue(run.wait_for(lambda: row_text in self.screen_rows(run, 25)), f"{row_text!r} not shown")

    def assert_no_escape(self, run):
        self.assertTrue(run.wait_for(lambda: b"pgm-ctr" in run.output() or b"(MHz)   0" in run.output()))
        self.assertNotIn(b"\x1b", run.output())

    def test_prompt_echo_and_erasing(self):
        for term in ("dumb", ""):
            with self.subTest(term=term):
                run = self.start_dumb(term)
                after_prompt = (len(PROMPT) + 1, 1)
                self.assertTrue(run.wait_for(lambda: run.cursor()[:2] == after_prompt), "cursor after the prompt")
                for typed in ("1", "12", "12.", "12.5"):
                    self.type_and_see(run, typed[-1], PROMPT + typed)
                run.send_hex(b"\x7f")
                self.type_and_see(run, "", PROMPT + "12.")
                run.send_hex(b"\x08")
                self.type_and_see(run, "", PROMPT + "12")
                self.type_and_see(run, "4.19", PROMPT + "124.19")
                run.send_hex(b"\x1b")
                self.type_and_see(run, "", PROMPT.rstrip())
                self.assertTrue(run.wait_for(lambda: run.cursor()[:2] == after_prompt), "Esc erased the entry")
                self.assertIn(b"\x08 \x08" * 6, run.output())
                self.type_and_see(run, "0.15\r", "Error 11 at pgm-ctr: 114")
                self.finish(run)
                self.assert_no_escape(run)

    def test_worked_examples_text(self):
        run = self.start_dumb()
        typed = b"10\r20\r4.194304\r0\r"
        want = transcript_rows(typed.replace(b"\r", b"\n"))
        run.send_hex(typed)
        self.finish(run)
        self.assertEqual(self.screen_rows(run, len(want)), want)
        self.assert_no_escape(run)
        # The table came line by line: each line ends with CR LF, as written
        # (raw mode does no output processing).
        self.assertIn("70.42254 kHz\r\n".encode(), run.output())

    def test_keys_from_a_pipe_leave_the_output_processing(self):
        # Keys from a pipe, the screen a teletype: the program holds nothing
        # of the terminal, so its output processing (OPOST, ONLCR) stays as
        # the shell had it while the table prints; the input ends when the
        # test says so.
        folder = tempfile.mkdtemp(prefix="xtaldiv-dumb-")
        self.addCleanup(shutil.rmtree, folder, True)
        script, done = os.path.join(folder, "piped.sh"), os.path.join(folder, "done")
        with open(script, "w") as f:
            f.write("{ printf '10\\n'; while [ ! -e \"$2\" ]; do sleep 0.02; done; } | \"$1\"\n")
        run = TmuxRun("/bin/sh", env={"TERM": "dumb"}, args=" ".join(shlex.quote(a) for a in (script, BIN, done)))
        self.addCleanup(run.close)
        self.assertTrue(run.wait_text("75.75758 kHz"), "no table")
        self.assertEqual(run.modes(), run.before_modes())
        flags = run.modes("-a").split()
        self.assertIn("opost", flags)
        self.assertIn("onlcr", flags)
        open(done, "w").close()
        self.finish(run)
        want = transcript_rows(b"10\n")
        self.assertEqual(self.screen_rows(run, len(want)), want)


if __name__ == "__main__":
    opts, rest = parse_args()
    BIN = opts.bin
    DumbTerminalTest.binary = BIN
    require_tmux()
    sys.exit(run_suite("dumb terminal", rest))
