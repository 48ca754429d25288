"""The real binary in a real terminal emulator (tmux): typing with
send-keys -H, reading the screen with capture-pane -e, and the terminal modes
(stty -g) before and after each run."""
import fcntl
import os
import platform
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

from e2e_runner import parse_args, require_tmux

SGR = re.compile(r"\x1b\[([0-9;]*)m")

# Linux system call numbers: the writes (write, writev) and the waits for a
# descriptor (poll, ppoll), by machine.
SYSTEM_CALLS = {
    "x86_64": {"write": (1, 20), "poll": (7, 271)},
    "aarch64": {"write": (64, 66), "poll": (73,)},
}


class Cell:
    __slots__ = ("char", "fg", "bg", "blink", "bold")

    def __init__(self, char, fg, bg, blink, bold):
        self.char, self.fg, self.bg, self.blink, self.bold = char, fg, bg, blink, bold

    def __repr__(self):
        return f"{self.char!r}/{self.fg}/{self.bg}"


# The PC's 16 colours (bit 0 blue, bit 1 green, bit 2 red, bit 3 bright).
PC_RGB = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
          (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
          (255, 85, 255), (255, 255, 85), (255, 255, 255)]
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]  # PC colour number -> SGR colour index
CUBE_LEVELS = (0, 95, 135, 175, 215, 255)


def indexed_rgb(index):
    """The colour of index 16-255 of the 256-colour set."""
    if index >= 232:
        return (8 + 10 * (index - 232),) * 3
    index -= 16
    return CUBE_LEVELS[index // 36], CUBE_LEVELS[index // 6 % 6], CUBE_LEVELS[index % 6]


def nearest_indexed(rgb):
    return min(range(16, 256), key=lambda i: sum((a - b) ** 2 for a, b in zip(indexed_rgb(i), rgb)))


def encoded_colour(mode, pc):
    """PC colour `pc` as parse_capture reports it in colour mode `mode`."""
    if mode == "16":
        return ("sgr", ANSI_OF_PC[pc & 7] + (8 if pc & 8 else 0))
    if mode == "256":
        return ("256", nearest_indexed(PC_RGB[pc]))
    return ("rgb", PC_RGB[pc])


# What the program is started with for each colour mode: each reached the
# way a terminal announces it (terminfo's colours, COLORTERM).
COLOUR_MODES = {
    "16": {"TERM": "screen"},
    "256": {},  # TERM=screen-256color
    "truecolor": {"COLORTERM": "truecolor"},
}


def decode_colours(rows, mode):
    """Cells' colours as PC colour numbers, as far as they are the encoding
    of one in `mode`; any other colour stays as parse_capture reported it."""
    table = {encoded_colour(mode, pc): pc for pc in range(16)}
    for row in rows:
        for cell in row:
            cell.fg = table.get(cell.fg, cell.fg)
            cell.bg = table.get(cell.bg, cell.bg)
    return rows


def parse_capture(text):
    """capture-pane -e -p output -> rows of Cells. A colour is None (the
    default), ("sgr", 0-15), ("256", index) or ("rgb", (r, g, b))."""
    rows = []
    fg = bg = None  # the colour state runs on across lines
    blink = bold = False
    for line in text.split("\n"):
        cells = []
        pos = 0
        for m in SGR.finditer(line):
            for ch in line[pos:m.start()]:
                cells.append(Cell(ch, fg, bg, blink, bold))
            pos = m.end()
            params = [int(p) if p else 0 for p in m.group(1).split(";")] if m.group(1) else [0]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg = bg = None
                    blink = bold = False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif p == 5:
                    blink = True
                elif p == 25:
                    blink = False
                elif 30 <= p <= 37:
                    fg = ("sgr", p - 30)
                elif 90 <= p <= 97:
                    fg = ("sgr", p - 90 + 8)
                elif 40 <= p <= 47:
                    bg = ("sgr", p - 40)
                elif p == 39:
                    fg = None
                elif p == 49:
                    bg = None
                elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                    colour = ("256", params[i + 2])
                    if p == 38:
                        fg = colour
                    else:
                        bg = colour
                    i += 2
                elif p in (38, 48) and i + 4 < len(params) and params[i + 1] == 2:
                    colour = ("rgb", tuple(params[i + 2:i + 5]))
                    if p == 38:
                        fg = colour
                    else:
                        bg = colour
                    i += 4
                i += 1
        for ch in line[pos:]:
            cells.append(Cell(ch, fg, bg, blink, bold))
        rows.append(cells)
    return rows


# Starts a command in a process group of its own as the terminal's
# foreground group and waits for it to end (stops are not waited for). The
# group then has a parent in another group of the same session, so it is
# not orphaned and SIGTSTP really stops it, as under an interactive shell.
JOB_LAUNCHER = r"""
import os, signal, sys
pidfile, argv = sys.argv[1], sys.argv[2:]
tty = os.open("/dev/tty", os.O_RDWR)
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
child = os.fork()
if child == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(tty, os.getpgrp())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.close(tty)
    with open(pidfile + ".tmp", "w") as f:
        f.write(str(os.getpid()))
    os.rename(pidfile + ".tmp", pidfile)
    os.execvp(argv[0], argv)
try:
    os.setpgid(child, child)
except OSError:
    pass
for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP, signal.SIGTSTP):
    signal.signal(number, signal.SIG_IGN)
while True:
    pid, status = os.waitpid(child, 0)
    if pid == child:
        break
os.tcsetpgrp(tty, os.getpgrp())
sys.exit(os.waitstatus_to_exitcode(status))
"""


class TmuxRun:
    """One program run inside a fresh tmux server of its own. With
    own_process_group the program runs as its own foreground process group
    (job control as under an interactive shell). With record, every byte
    the program writes to the terminal is kept (output()). `colours` is the
    colour mode the program is started for (COLOUR_MODES); screen() gives
    the cells' colours as the PC colour numbers that mode encodes."""

    def __init__(self, binary, columns=80, rows=25, env=None, args="", own_process_group=False, record=False,
                 colours="256"):
        self.dir = tempfile.mkdtemp(prefix="xtaldiv-tmux-")
        self._pane_tty = None
        self.socket = os.path.join(self.dir, "sock")
        self.columns, self.rows = columns, rows
        self.colours = colours
        environment = dict(COLOUR_MODES[colours], **(env or {}))
        # Nothing of the caller's own terminal decides the colours.
        exports = "env -u COLORTERM -u XTALDIV_COLORS -u NO_COLOR " + " ".join(
            shlex.quote(f"{k}={v}") for k, v in environment.items())
        script = os.path.join(self.dir, "run.sh")
        start = "sh -c 'echo $$ > %(d)s/pid; exec \"$@\"' sh"
        if own_process_group:
            launcher = os.path.join(self.dir, "launch.py")
            with open(launcher, "w") as f:
                f.write(JOB_LAUNCHER)
            start = "python3 %s %%(d)s/pid" % shlex.quote(launcher)
        with open(script, "w") as f:
            f.write(
                ("trap : INT QUIT TERM HUP\n"
                 "stty -g > %(d)s/before\n"
                 + ("while [ ! -e %(d)s/go ]; do sleep 0.02; done\n" if record else "")
                 + start + " %(exports)s %(bin)s %(args)s\n"
                 "echo $? > %(d)s/rc.tmp\n"
                 "stty -g > %(d)s/after\n"
                 "read -r -t 0.3 rest; printf '%%s' \"$rest\" > %(d)s/leftover\n"
                 "mv %(d)s/rc.tmp %(d)s/rc\n"
                 "exec sleep 600\n")
                % {"d": self.dir, "exports": exports, "bin": shlex.quote(binary), "args": args}
            )
        self.tmux("new-session", "-d", "-x", str(columns), "-y", str(rows), "-s", "t",
                  f"env TERM=screen-256color bash {shlex.quote(script)}")
        self.tmux("set-option", "-g", "history-limit", "5000")
        self.wait_for(lambda: os.path.exists(os.path.join(self.dir, "before")))
        if record:
            self.tmux("pipe-pane", "-t", "t", "-o", "cat > " + shlex.quote(os.path.join(self.dir, "output")))
            open(os.path.join(self.dir, "go"), "w").close()

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, *args], capture_output=True, text=True, check=check).stdout

    def send_hex(self, data: bytes):
        for i in range(0, len(data), 200):
            self.tmux("send-keys", "-t", "t", "-H", *[f"{b:02x}" for b in data[i:i + 200]])

    def send_text(self, text: str):
        self.send_hex(text.encode("utf-8"))

    def screen(self, history=False):
        args = ["capture-pane", "-t", "t", "-p", "-e", "-N"]
        if history:
            args += ["-S", "-"]
        return decode_colours(parse_capture(self.tmux(*args)), self.colours)

    def text(self, history=False):
        args = ["capture-pane", "-t", "t", "-p"]
        if history:
            args += ["-S", "-"]
        return self.tmux(*args)

    def cursor(self):
        out = self.tmux("display-message", "-t", "t", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}")
        x, y, flag = out.split()
        return int(x) + 1, int(y) + 1, flag == "1"

    def wait_for(self, predicate, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if predicate():
                return True
            time.sleep(0.02)
        return False

    def wait_text(self, needle, timeout=10.0, history=False):
        return self.wait_for(lambda: needle in self.text(history), timeout)

    def ended(self, timeout=10.0):
        return self.wait_for(lambda: os.path.exists(os.path.join(self.dir, "rc")), timeout)

    def output(self):
        """What the program wrote to the terminal so far (with record)."""
        with open(os.path.join(self.dir, "output"), "rb") as f:
            return f.read()

    def exit_code(self):
        return int(open(os.path.join(self.dir, "rc")).read())

    def leftover_input(self):
        """What the shell could read from the terminal right after the program."""
        return open(os.path.join(self.dir, "leftover")).read()

    def modes_restored(self):
        before = open(os.path.join(self.dir, "before")).read()
        after = open(os.path.join(self.dir, "after")).read()
        return before == after

    def pid(self):
        """The program's process id."""
        self.wait_for(lambda: os.path.exists(os.path.join(self.dir, "pid")))
        return int(open(os.path.join(self.dir, "pid")).read())

    def before_modes(self):
        """stty -g of the pane's terminal before the program started."""
        with open(os.path.join(self.dir, "before")) as f:
            return f.read().strip()

    def pane_tty(self):
        """The pane's terminal (asked once: later calls work with tmux stopped too)."""
        if self._pane_tty is None:
            self._pane_tty = self.tmux("display-message", "-t", "t", "-p", "#{pane_tty}").strip()
        return self._pane_tty

    def modes(self, *stty_args):
        """stty of the pane's terminal now, read from outside (default -g)."""
        args = stty_args or ("-g",)
        return subprocess.run(["stty", "-F", self.pane_tty(), *args], capture_output=True, text=True,
                              check=True).stdout.strip()

    def process_state(self):
        """The program's state letter from /proc (R, S, T, ...); None once gone."""
        try:
            with open(f"/proc/{self.pid()}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            return None

    def input_queued(self):
        """How many typed bytes wait in the pane's terminal for the program to read."""
        fd = os.open(self.pane_tty(), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
        finally:
            os.close(fd)

    def blocked_writing(self):
        """Whether the program sleeps in a write to the pane's terminal, or in
        a poll that waits for the terminal to take output (Linux /proc)."""
        pid = self.pid()
        calls = SYSTEM_CALLS.get(platform.machine())
        if calls is None or self.process_state() != "S":
            return False
        try:
            with open(f"/proc/{pid}/syscall") as f:
                fields = f.read().split()
            if not fields[0].isdigit():
                return False
            number, args = int(fields[0]), [int(a, 16) for a in fields[1:7]]
            if number in calls["write"]:
                return self._is_pane_tty(pid, args[0])
            if number in calls["poll"] and 0 < args[1] <= 64:
                with open(f"/proc/{pid}/mem", "rb") as mem:
                    mem.seek(args[0])
                    entries = mem.read(8 * args[1])
                return any(events & select.POLLOUT and self._is_pane_tty(pid, fd)
                           for fd, events, _ in struct.iter_unpack("ihh", entries))
        except (OSError, ValueError, IndexError):
            pass
        return False

    def _is_pane_tty(self, pid, fd):
        try:
            return os.readlink(f"/proc/{pid}/fd/{fd}") == self.pane_tty()
        except OSError:
            return False

    def resize(self, columns, rows):
        self.tmux("resize-window", "-t", "t", "-x", str(columns), "-y", str(rows))

    def close(self):
        """Ends the tmux server and the pane's script, and removes the run's folder."""
        # A script still running when the pane goes (its program not ended)
        # ignores the hang-up and would go on to its long sleep.
        pid = self.tmux("display-message", "-t", "t", "-p", "#{pane_pid}", check=False).strip()
        script = None
        try:
            script = os.pidfd_open(int(pid))
        except (OSError, ValueError):
            pass
        self.tmux("kill-server", check=False)
        if script is not None:
            try:
                signal.pidfd_send_signal(script, signal.SIGKILL)
            except OSError:
                pass
            os.close(script)

        def removed():
            # The pane's script may still write a file there as it ends.
            shutil.rmtree(self.dir, ignore_errors=True)
            return not os.path.exists(self.dir)

        self.wait_for(removed, timeout=5)


class TmuxTestCase(unittest.TestCase):
    """A test case that runs `binary` in tmux: start waits for the prompt,
    finish checks every way out: the program ended with exit code 0, the
    terminal modes are as they were, the cursor is visible and autowrap on."""

    binary = None

    def start(self, columns=80, rows=25, env=None, **options):
        run = TmuxRun(self.binary, columns, rows, env=env, **options)
        self.addCleanup(run.close)
        self.assertTrue(run.wait_text("(MHz)"), "no prompt")
        return run

    def finish(self, run):
        self.assertTrue(run.ended(), "program did not end")
        self.assertEqual(run.exit_code(), 0)
        self.assertTrue(run.modes_restored(), "terminal modes not restored")
        flags = run.tmux("display-message", "-t", "t", "-p", "#{cursor_flag} #{wrap_flag}").split()
        self.assertEqual(flags, ["1", "1"], "cursor visible and autowrap on after the end")


def tmux_suite_setup():
    """For a script of tmux tests: tmux required, the --bin binary made absolute
    and given to every TmuxTestCase; returns it and the arguments left for unittest."""
    args, rest = parse_args()
    require_tmux()
    TmuxTestCase.binary = os.path.abspath(args.bin)
    return TmuxTestCase.binary, rest
