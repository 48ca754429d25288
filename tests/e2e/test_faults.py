#!/usr/bin/env python3
"""Faults an adversary plants, with the real binary on a pseudo-terminal and
through pipes:

- a break signal (SIGQUIT, SIGINT, SIGTERM, SIGHUP in turn) raised at each
  of the first calls of malloc, write, read, ioctl, tcsetattr, tcgetattr,
  poll and ppoll through start-up and the first prompt, by the LD_PRELOAD
  shim of tests/shim/: the program ends by itself, exit 0 (or ended by the
  signal, before its handler exists), the terminal's modes as found;
- malloc failing from its Nth call on through start-up: the program ends,
  exit 70 and one message of its own (or 0 when it needed no more memory),
  the terminal's modes as found;
- tcgetattr or tcsetattr failing when raw mode is entered: exit 70 and one
  message, the modes as found;
- keys typed ahead while the terminal is still in the shell's modes (its
  Enter arrives as LF): "10" and Enter give the table without a second
  Enter;
- a reader that never reads, on a pipe and on a terminal (also one stopped
  by Ctrl+S): SIGTERM, SIGINT and SIGHUP each end the program within a
  second, exit 0.
"""
import os
import platform
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_runner import parse_args, run_suite  # noqa: E402
from pty_run import PtyRun  # noqa: E402

BIN = None
SHIM = os.environ.get("XTALDIV_FAULT_SHIM")
BREAK_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT)
KINDS = ("malloc", "write", "read", "ioctl", "tcsetattr", "tcgetattr", "poll", "ppoll")
SWEEP_LIMIT = 400  # calls of one kind; start-up makes far fewer
# System call numbers by machine: (write, ppoll).
SYSCALLS = {"x86_64": (1, 271), "aarch64": (64, 73)}
MESSAGE = b"xtaldiv: internal failure: "


def terminal_env(extra=None):
    env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "LINES", "NO_COLOR", "LD_PRELOAD")}
    env["TERM"] = "xterm-256color"
    env.update(extra or {})
    return env


def in_syscall(pid, number):
    """Whether the process sleeps in system call `number` (from /proc)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        with open(f"/proc/{pid}/syscall") as f:
            field = f.read().split()[0]
    except (OSError, IndexError):
        return False
    return state == "S" and field == str(number)


def syscall_number(which):
    numbers = SYSCALLS.get(platform.machine())
    return None if numbers is None else numbers[which]


def wait_until(predicate, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.005)
    return predicate()


class Planted:
    """One run of the program on a terminal with a fault planted."""

    def __init__(self, test, plan):
        self.fired_path = os.path.join(test.work, "fired")
        if os.path.exists(self.fired_path):
            os.unlink(self.fired_path)
        self.run = PtyRun(BIN, terminal_env(
            {"LD_PRELOAD": SHIM, "XTALDIV_FAULT": plan, "XTALDIV_FAULT_FIRED": self.fired_path}))
        test.addCleanup(self.run.close)

    def fired(self):
        return os.path.exists(self.fired_path)

    def settle(self):
        """Waits until the program has ended or waits for a key; returns
        whether it has ended."""
        ppoll = syscall_number(1)
        ok = wait_until(lambda: self.run.poll() is not None or in_syscall(self.run.pid, ppoll))
        if not ok:
            self.run.wait(timeout=0.1)  # kills it: it neither ended nor waited
        if self.run.poll() is not None:
            # Ended: what it wrote last may still be on its way through the
            # terminal to the master side, so take in everything.
            self.run.wait()
            return True
        self.run._read(0)
        return False


@unittest.skipUnless(SHIM and os.path.exists(SHIM), "no fault shim (XTALDIV_FAULT_SHIM)")
@unittest.skipUnless(syscall_number(1) is not None and os.path.exists("/proc/self/syscall"), "needs /proc syscall")
class PlantedFaults(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="xtaldiv-faults-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.work]))

    def end_at_the_prompt(self, run, what):
        """A run that reached the prompt untouched by the fault ends with 0."""
        run.run.type(b"0\r")
        self.assertEqual(run.run.wait(), 0, what)
        self.assertTrue(run.run.modes_restored(), f"{what}: terminal modes not restored")

    def test_a_break_signal_at_each_call_through_start_up_ends_the_program(self):
        for kind in KINDS:
            fired_at = 0
            for n in range(1, SWEEP_LIMIT + 1):
                number = BREAK_SIGNALS[n % len(BREAK_SIGNALS)]
                what = f"{signal.Signals(number).name} at {kind} call {n}"
                run = Planted(self, f"{kind}:{n}:{int(number)}")
                ended = run.settle()
                if not run.fired():
                    self.assertFalse(ended and run.run.status != 0, f"{what}: ended with {run.run.status}")
                    if not ended:
                        self.end_at_the_prompt(run, what)
                    break
                fired_at = n
                self.assertTrue(ended, f"{what}: the break was lost, the program waits for a key")
                self.assertIn(run.run.status, (0, -number), what)
                self.assertTrue(run.run.modes_restored(), f"{what}: terminal modes not restored")
                if run.run.status == 0:
                    self.assertNotIn(b"xtaldiv:", bytes(run.run.output), what)
                run.run.close()
            print(f"  {kind}: a break signal at each of its first {fired_at} calls")
            self.assertLess(fired_at, SWEEP_LIMIT, f"{kind}: the sweep did not reach the prompt")

    def test_malloc_failing_from_each_call_on_through_start_up(self):
        outcomes = {}
        for n in range(1, SWEEP_LIMIT + 1):
            what = f"malloc failing from call {n} on"
            run = Planted(self, f"malloc:{n}:fail")
            ended = run.settle()
            if not ended:
                # It got to the prompt: with no more memory, or untouched.
                self.end_at_the_prompt(run, what)
                if not run.fired():
                    break
            code = run.run.status
            if code == 70:
                run.run.read_until(b"std::bad_alloc", timeout=5.0)  # its message, written last
            out = bytes(run.run.output)
            outcomes.setdefault(code, []).append(n)
            self.assertIn(code, (0, 70), f"{what}: exit {code}, output {out[-300:]!r}")
            if code == 0 and b"(MHz)" not in out:
                # The start-up check's own ending, as it always was.
                self.assertEqual(out, b"Program too big", what)
            self.assertTrue(run.run.modes_restored(), f"{what}: terminal modes not restored")
            if code == 70:
                self.assertEqual(out.count(b"xtaldiv:"), 1, f"{what}: {out[-300:]!r}")
                self.assertTrue(out.rstrip().endswith(MESSAGE + b"std::bad_alloc"), f"{what}: {out[-300:]!r}")
                self.assertNotIn(b"Out of memory", out, what)
            run.run.close()
        print("  outcomes by exit code: " + ", ".join(f"{k}: {len(v)} runs" for k, v in sorted(outcomes.items())))
        self.assertIn(70, outcomes)

    def test_raw_mode_that_cannot_be_set_ends_with_one_message(self):
        # The program's first call of each is the one that enters raw mode.
        for kind in ("tcgetattr", "tcsetattr"):
            with self.subTest(kind=kind):
                run = Planted(self, f"{kind}:1:once")
                self.assertTrue(run.settle(), "the program went on in the shell's modes")
                out = bytes(run.run.output)
                self.assertEqual(run.run.status, 70, out)
                self.assertEqual(out.count(b"xtaldiv:"), 1, out)
                self.assertIn(MESSAGE + b"cannot set the terminal's modes: Input/output error", out)
                self.assertTrue(run.run.modes_restored(), "terminal modes not restored")
                self.assertNotIn(b"(MHz)", out, "the prompt was shown")
                run.run.close()


class TypeAhead(unittest.TestCase):
    def test_enter_typed_before_the_modes_are_set_ends_the_line(self):
        # Typed while the terminal is in the shell's modes: the terminal
        # echoes it and ICRNL makes its CR an LF.
        run = PtyRun(BIN, terminal_env(), gated=True)
        self.addCleanup(run.close)
        os.write(run.master, b"10\r")
        self.assertTrue(run.read_until(b"10\r\n"), "the terminal did not take the line")
        run.release()
        self.assertTrue(run.read_until(b"75.75758"), "no table without a second Enter")
        run.type(b"0\r")
        self.assertEqual(run.wait(), 0)
        self.assertTrue(run.modes_restored())


class ReaderThatNeverReads(unittest.TestCase):
    """The program blocked writing: a break signal ends it at once."""

    KEYS = b"4692.16\n" * 20

    def keys_file(self):
        keys = tempfile.TemporaryFile()
        self.addCleanup(keys.close)
        keys.write(self.KEYS)
        keys.seek(0)
        return keys

    def assert_ends_within_a_second(self, pid, number, poll):
        write = syscall_number(0)
        self.assertTrue(wait_until(lambda: in_syscall(pid, write)), "the program is not blocked writing")
        sent = time.monotonic()
        os.kill(pid, number)
        ended = wait_until(lambda: poll() is not None, timeout=1.0)
        seconds = time.monotonic() - sent
        if not ended:
            os.kill(pid, signal.SIGKILL)
            poll()
        self.assertTrue(ended, f"still running {seconds:.2f} s after {signal.Signals(number).name}")
        self.assertEqual(poll(), 0)

    @unittest.skipUnless(syscall_number(0) is not None and os.path.exists("/proc/self/syscall"), "needs /proc")
    def test_on_a_pipe(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=signal.Signals(number).name):
                p = subprocess.Popen([BIN], stdin=self.keys_file(), stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
                try:
                    self.assert_ends_within_a_second(p.pid, number, p.poll)
                    self.assertEqual(p.stderr.read(), b"")
                finally:
                    if p.poll() is None:
                        p.kill()
                    p.wait()
                    p.stdout.close()
                    p.stderr.close()

    @unittest.skipUnless(syscall_number(0) is not None and os.path.exists("/proc/self/syscall"), "needs /proc")
    def test_on_a_terminal(self):
        # Keys from a file, the screen on a terminal that is not read, or
        # that Ctrl+S has stopped (the terminal's own IXON: the keys do not
        # come from it, so its input modes stay the shell's).
        for stopped in (False, True):
            for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                with self.subTest(ctrl_s=stopped, signal=signal.Signals(number).name):
                    run = PtyRun(BIN, terminal_env(), keys=self.keys_file().fileno(), gated=stopped)
                    self.addCleanup(run.close)
                    if stopped:
                        os.write(run.master, b"\x13")
                        run.release()
                        self.assertTrue(wait_until(lambda: in_syscall(run.pid, syscall_number(0))))
                        run._read(0.05)  # what got out before the stop
                    self.assert_ends_within_a_second(run.pid, number, run.poll)
                    self.assertTrue(run.modes_restored(), "terminal modes not restored")
                    run.close()


def main():
    global BIN
    args, rest = parse_args()
    BIN = os.path.abspath(args.bin)
    return run_suite("faults", rest)


if __name__ == "__main__":
    sys.exit(main())
