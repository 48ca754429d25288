#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal of 80 x 25 with TERM set and nothing
else in its environment, types the worked example (10, Enter, then an empty
line that ends it) once the prompt is there, and writes every byte the
program sent to standard output. Comparing these bytes between two builds
shows whether both read the same terminal database.

Usage: pty_session.py TERM PROGRAM [ARGS...]"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios


def session(term, command, timeout=30):
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(command[0], command, {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": term,
                                         "HOME": "/nonexistent"})
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    out = b""
    typed = False
    while True:
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            os.kill(pid, 9)
            sys.exit(f"pty_session.py: no output for {timeout} s from {command}")
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the program has ended and closed the terminal
            break
        if not chunk:
            break
        out += chunk
        if not typed and b"(MHz)" in out:
            os.write(fd, b"10\r\r")
            typed = True
    _, status = os.waitpid(pid, 0)
    if not typed or os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"pty_session.py: {command} ended with status {status} (typed: {typed})")
    return out


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.stdout.buffer.write(session(sys.argv[1], sys.argv[2:]))


if __name__ == "__main__":
    main()
