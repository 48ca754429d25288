"""A program run on a pseudo-terminal, for benchmarks and end-to-end checks:
the bytes it writes to the terminal, typed keys, its CPU time and exit."""
import fcntl
import os
import select
import struct
import termios
import time


class PtySession:
    def __init__(self, argv, columns=80, rows=25, env=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        environment = dict(os.environ if env is None else env)
        environment.setdefault("TERM", "xterm-256color")
        self.start = time.monotonic()
        # posix_spawn (a vfork in the C library): the child runs no Python
        # code before the exec, so its CPU time and page faults are the
        # program's own. A new session, then the terminal opened by name,
        # makes it the controlling terminal; master and slave are closed on
        # exec (Python opens them non-inheritable).
        self.pid = os.posix_spawn(argv[0], argv, environment, setsid=True, file_actions=[
            (os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0),
            (os.POSIX_SPAWN_DUP2, 0, 1),
            (os.POSIX_SPAWN_DUP2, 0, 2),
        ])
        os.close(slave)
        self.output = bytearray()
        self.status = None

    def read_for(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            r, _, _ = select.select([self.master], [], [], left)
            if not r:
                return
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk

    def read_until(self, needle: bytes, timeout=10.0):
        end = time.monotonic() + timeout
        while needle not in self.output and time.monotonic() < end:
            self.read_for(min(0.05, max(0.0, end - time.monotonic())))
        return needle in self.output

    def type(self, data: bytes):
        os.write(self.master, data)

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        return (int(fields[11]) + int(fields[12])) / ticks

    def wait(self, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.read_for(0.02)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.read_for(0.05)
                self.status = os.waitstatus_to_exitcode(status)
                return self.status
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        raise TimeoutError("program did not end")

    def close(self):
        try:
            os.close(self.master)
        except OSError:
            pass
