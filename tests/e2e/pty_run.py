"""The real binary on a pseudo-terminal of its own, for the tests that need
the terminal's modes before and after a run, or control over when the
program starts."""
import fcntl
import os
import resource
import select
import signal
import struct
import termios
import time


class PtyRun:
    """`binary` on a pseudo-terminal of its own (a session of its own, the
    terminal its controlling one). The slave side stays open here, so its
    modes can be read before and after the run. With `keys`, standard input
    is that descriptor instead of the terminal. With `gated`, the program is
    only started by release(), so a test can type ahead first."""

    def __init__(self, binary, env, columns=80, rows=25, memory_limit=None, keys=None, gated=False):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.before = termios.tcgetattr(self.slave)
        gate_read, self.gate = os.pipe() if gated else (None, None)
        self.start = time.monotonic()
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(self.slave if fd or keys is None else keys, fd)
                if gated:
                    os.close(self.gate)
                    os.read(gate_read, 1)
                os.closerange(3, 256)
                if memory_limit is not None:
                    resource.setrlimit(resource.RLIMIT_AS, (memory_limit, memory_limit))
                os.execve(binary, [binary], env)
            finally:
                os._exit(127)
        if gated:
            os.close(gate_read)
        fl = fcntl.fcntl(self.master, fcntl.F_GETFL)
        fcntl.fcntl(self.master, fcntl.F_SETFL, fl | os.O_NONBLOCK)
        self.output = bytearray()
        self.status = None

    def _read(self, wait):
        r, _, _ = select.select([self.master], [], [], wait)
        if r:
            try:
                self.output += os.read(self.master, 65536)
            except (BlockingIOError, OSError):
                pass

    def read_until(self, needle: bytes, timeout=10.0):
        end = time.monotonic() + timeout
        while needle not in self.output and time.monotonic() < end:
            self._read(0.05)
        return needle in self.output

    def type(self, data: bytes, timeout=60.0):
        """Types data while taking in the output, so neither side blocks."""
        view = memoryview(data)
        end = time.monotonic() + timeout
        while view and time.monotonic() < end and self.poll() is None:
            r, w, _ = select.select([self.master], [self.master], [], 0.2)
            if r:
                self._read(0)
            if w:
                try:
                    view = view[os.write(self.master, view[:512]):]
                except (BlockingIOError, InterruptedError):
                    pass
        return not view

    def poll(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status

    def wait(self, timeout=30.0):
        end = time.monotonic() + timeout
        while self.poll() is None:
            if time.monotonic() > end:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                raise TimeoutError("program did not end")
            self._read(0.02)
        self._read(0.05)
        while select.select([self.master], [], [], 0)[0]:
            before = len(self.output)
            self._read(0)
            if len(self.output) == before:
                break
        self.seconds = time.monotonic() - self.start
        return self.status

    def modes_restored(self):
        return termios.tcgetattr(self.slave) == self.before

    def release(self):
        """Starts the program of a gated run."""
        os.write(self.gate, b"g")
        os.close(self.gate)
        self.gate = None

    def close(self):
        if self.gate is not None:
            os.close(self.gate)
            self.gate = None
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
