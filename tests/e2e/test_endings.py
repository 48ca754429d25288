#!/usr/bin/env python3
"""The ways of ending that are not the program's own, with the real binary:
every other signal that ends the process (tmux: the terminal modes, cursor
and autowrap as found, and the process ended by that very signal); a write
that fails (a full disk, a closed descriptor: exit 74 and one message, also
with endless input); memory that runs out after start-up on a terminal
(exit 70 and one message, the terminal restored)."""
import os
import pty
import re
import resource
import select
import signal
import subprocess
import sys
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_runner import feed_endlessly, run_suite  # noqa: E402
from tmux_harness import TmuxRun, TmuxTestCase, tmux_suite_setup  # noqa: E402

BIN = None
FULL = b"xtaldiv: write error: No space left on device\n"


class FatalSignals(TmuxTestCase):
    def flags(self, run):
        return run.tmux("display-message", "-t", "t", "-p", "#{cursor_flag} #{wrap_flag}").split()

    def test_each_signal_restores_the_terminal_and_ends_the_process_by_it(self):
        for number in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU, signal.SIGVTALRM,
                       signal.SIGSEGV, signal.SIGABRT, signal.SIGRTMIN):
            with self.subTest(signal=signal.Signals(number).name if number != signal.SIGRTMIN else "SIGRTMIN"):
                # A terminal type without xenl: the program turns autowrap off.
                run = self.start(env={"TERM": "ansi"})
                run.send_text("10\r")
                self.assertTrue(run.wait_text("75.75758"))
                self.assertTrue(run.wait_for(lambda: run.modes() != run.before_modes()), "not in raw mode")
                self.assertEqual(self.flags(run)[1], "0", "autowrap is off while the program runs")
                os.kill(run.pid(), number)
                self.assertTrue(run.ended(), "program did not end")
                self.assertEqual(run.exit_code(), 128 + number, "not ended by the signal")
                self.assertTrue(run.modes_restored(), "terminal modes not restored")
                self.assertEqual(self.flags(run), ["1", "1"], "cursor visible and autowrap on")


class WriteErrors(unittest.TestCase):
    def test_full_disk_and_closed_output_with_finite_input(self):
        full = open("/dev/full", "wb")
        self.addCleanup(full.close)
        cases = [("full disk", {"stdout": full}, FULL),
                 ("closed", {"preexec_fn": lambda: os.close(1)}, b"xtaldiv: write error: Bad file descriptor\n")]
        for name, options, message in cases:
            with self.subTest(output=name):
                run = subprocess.run([BIN], input=b"10\n4.194304\n0\n", stderr=subprocess.PIPE, timeout=30,
                                     **options)
                self.assertEqual(run.returncode, 74)
                self.assertEqual(run.stderr, message)

    def test_full_disk_with_endless_input_ends_within_seconds(self):
        with open("/dev/full", "wb") as full:
            p = subprocess.Popen([BIN], stdin=subprocess.PIPE, stdout=full, stderr=subprocess.PIPE)
        writer = threading.Thread(target=feed_endlessly, args=(p.stdin,), daemon=True)
        writer.start()
        try:
            code = p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
            self.fail("program ran on with its output failing")
        finally:
            writer.join(timeout=10)
        self.assertEqual(code, 74)
        self.assertEqual(p.stderr.read(), FULL)
        p.stderr.close()

    def test_keys_on_a_terminal_output_to_a_full_disk_or_closed(self):
        # The screen is drawn on the terminal all the same; the transcript's
        # write fails as it would without it (a closed standard output is
        # not taken over by the terminal opened to draw on).
        for args, message in (("> /dev/full", FULL), (">&-", b"xtaldiv: write error: Bad file descriptor\n")):
            with self.subTest(output=args):
                run = TmuxRun(BIN, args=args)
                self.addCleanup(run.close)
                self.assertTrue(run.wait_for(lambda: run.modes() != run.before_modes()), "not in raw mode")
                run.send_text("10\r")
                self.assertTrue(run.wait_text("75.75758"), "the table not drawn on the terminal")
                run.send_text("0\r")
                self.assertTrue(run.ended(), "program did not end")
                self.assertEqual(run.exit_code(), 74)
                self.assertTrue(run.modes_restored(), "terminal modes not restored")
                self.assertIn(message.decode().strip(), run.text())


class HangUp(unittest.TestCase):
    def test_a_terminal_that_hangs_up_ends_the_program_as_the_break_key_does(self):
        # The terminal goes away (its leader side closed): SIGHUP, and every
        # write after it fails with EIO, which is no write error to report.
        pid, leader = pty.fork()
        if pid == 0:
            os.environ["TERM"] = "xterm"
            os.execv(BIN, [BIN])
        seen = b""
        while b"MHz" not in seen:
            ready, _, _ = select.select([leader], [], [], 10)
            self.assertTrue(ready, "no prompt")
            seen += os.read(leader, 65536)
        os.close(leader)
        _, status = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)


def first_normal_limit_kb():
    """The lowest address-space limit, in 64 KB steps, under which a short run
    through pipes succeeds."""
    for limit_kb in range(1024, 256 * 1024, 64):
        limit = limit_kb * 1024
        run = subprocess.run([BIN], input=b"10\n0\n", capture_output=True, timeout=30,
                             preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        if run.returncode == 0 and run.stdout.startswith(b"Crystal"):
            return limit_kb
    raise AssertionError("the program never ran")


def sizeless_pty_run(env_extra, limit_kb):
    """The binary on a pseudo-terminal that reports no size, with its address
    space limited: exit code, standard error, all it wrote, modes restored."""
    leader, follower = pty.openpty()
    before = termios.tcgetattr(follower)
    env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "LINES", "NO_COLOR")}
    env.update(TERM="xterm", **env_extra)
    limit = limit_kb * 1024
    proc = subprocess.Popen([BIN], stdin=follower, stdout=follower, stderr=subprocess.PIPE, env=env,
                            start_new_session=True,
                            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
    out = b""
    end = time.monotonic() + 20
    while time.monotonic() < end and proc.poll() is None:
        if select.select([leader], [], [], 0.1)[0]:
            out += os.read(leader, 65536)
        if b"(MHz)" in out:
            os.write(leader, b"0\r")
    code = proc.wait(timeout=10)
    while select.select([leader], [], [], 0.1)[0]:
        try:
            chunk = os.read(leader, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    restored = termios.tcgetattr(follower) == before
    err = proc.stderr.read()
    proc.stderr.close()
    os.close(follower)
    os.close(leader)
    return code, err, out, restored


class OutOfMemory(unittest.TestCase):
    def test_a_grid_too_large_for_the_memory_left(self):
        # 80 x 9999 cells (LINES on a terminal that reports no size) under
        # limits at which a small run works: exit 70, one message, and where
        # anything was drawn the terminal is left with colours reset, the
        # cursor shown and autowrap on.
        base = first_normal_limit_kb()
        codes = []
        for extra_kb in (256, 1024, 4096, 8192, 16384):
            with self.subTest(limit_kb=base + extra_kb):
                code, err, out, restored = sizeless_pty_run({"LINES": "9999"}, base + extra_kb)
                codes.append(code)
                # Enough memory after all: the usual end.
                want = b"" if code == 0 else b"xtaldiv: internal failure: std::bad_alloc\n"
                self.assertIn(code, (0, 70), f"stderr {err!r}")
                self.assertEqual(err, want)
                self.assertTrue(restored, "terminal modes not restored")
                if b"\x1b[?7l" in out:
                    self.assertGreater(out.rfind(b"\x1b[?7h"), out.rfind(b"\x1b[?7l"), "autowrap left off")
                    self.assertGreater(out.rfind(b"\x1b[?25h"), out.rfind(b"\x1b[?25l"), "cursor left hidden")
        self.assertEqual(codes[0], 70, "the grid fitted where it should not")


def main():
    global BIN
    BIN, rest = tmux_suite_setup()
    return run_suite("endings", rest)


if __name__ == "__main__":
    sys.exit(main())
