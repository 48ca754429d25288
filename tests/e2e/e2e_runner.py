"""What every e2e script shares: the command line that ctest gives it
(--bin, --conform, --data) and running its unittest cases with the plain
closing line 'N passed, N failed'."""
import argparse
import shutil
import subprocess
import sys
import threading
import unittest


def parse_args(configure=None):
    """The script's options and the arguments left for unittest."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--conform")
    ap.add_argument("--data")
    if configure:
        configure(ap)
    return ap.parse_known_args()


def require_tmux():
    if shutil.which("tmux") is None:
        print("tmux missing")
        sys.exit(1)


def run_suite(label, rest, after=None):
    """Runs the script's test cases; returns the exit code."""
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    if after:
        after(result)
    failed = len(result.failures) + len(result.errors)
    print(f"{label}: {result.testsRun - failed} passed, {failed} failed")
    return 1 if failed else 0


def feed_endlessly(pipe, chunk=b"10\n" * 4096):
    """Writes `chunk` into `pipe` until the reader goes away, then closes it
    (as `yes 10 |` would): run it in a daemon thread."""
    try:
        while True:
            pipe.write(chunk)
    except (BrokenPipeError, ValueError, OSError):
        pass
    finally:
        try:
            pipe.close()
        except OSError:
            pass


def reader_goes_away(command, env=None, timeout=5):
    """As `yes 10 | COMMAND | head -1`: endless input, the output closed after
    its first line. Returns that line, the exit code (None: it ran on after
    `timeout` seconds and was killed) and what it wrote to stderr."""
    p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    writer = threading.Thread(target=feed_endlessly, args=(p.stdin,), daemon=True)
    writer.start()
    first = p.stdout.readline()
    p.stdout.close()
    try:
        code = p.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        code = None
    writer.join(timeout=10)
    err = p.stderr.read()
    p.stderr.close()
    return first, code, err
