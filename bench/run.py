#!/usr/bin/env python3
"""Whole-program figures: bench/run.py [--bin build/xtaldiv]

- terminal bytes and wall time for the 4692.16 table (1,236 lines) on an
  80 x 25 pseudo-terminal, against the plain transcript's bytes and against
  `cat` of that transcript to the same kind of terminal; the bytes in each
  colour mode (16, 256, true colour) beside each other;
- CPU time used while the prompt waits 10 s;
- start-up time to the first prompt;
- pipe throughput for 100,000 typed frequencies.
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_session import PtySession  # noqa: E402


def table_on_terminal(binary, env=None):
    s = PtySession([binary], env=env)
    s.read_until(b"(MHz)")
    t0 = time.monotonic()
    s.type(b"4692.16\r")
    s.read_until(b"31532", timeout=60)
    s.read_until(b"(MHz)   \x1b", timeout=5) or s.read_for(0.3)
    elapsed = time.monotonic() - t0
    before = len(s.output)
    s.type(b"0\r")
    s.wait()
    s.close()
    return before, elapsed


def cat_on_terminal(path):
    s = PtySession(["/bin/cat", path])
    t0 = time.monotonic()
    s.wait(timeout=60)
    elapsed = time.monotonic() - t0
    s.close()
    return len(s.output), elapsed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default="build/xtaldiv")
    ap.add_argument("--idle", type=float, default=10.0)
    binary = os.path.abspath(ap.parse_args().bin)
    idle = ap.parse_args().idle

    transcript = subprocess.run([binary], input=b"4692.16\n0\n", capture_output=True).stdout
    path = "/tmp/xtaldiv-bench-transcript.txt"
    with open(path, "wb") as f:
        f.write(transcript)
    term_bytes, term_time = table_on_terminal(binary)
    cat_bytes, cat_time = cat_on_terminal(path)
    print(f"4692.16 table: terminal {term_bytes} bytes in {term_time:.3f} s; "
          f"transcript {len(transcript)} bytes; cat of it to a terminal {cat_bytes} bytes in {cat_time:.3f} s")
    figures = []
    for mode in ("16", "256", "truecolor"):
        mode_bytes, _ = table_on_terminal(binary, dict(os.environ, XTALDIV_COLORS=mode))
        figures.append(f"{mode} colours {mode_bytes} bytes ({mode_bytes / len(transcript):.3f} of the transcript)")
    print("4692.16 table by colour mode: " + "; ".join(figures))

    s = PtySession([binary])
    t0 = time.monotonic()
    s.read_until(b"(MHz)")
    startup = time.monotonic() - t0
    cpu0 = s.cpu_seconds()
    s.read_for(idle)
    cpu1 = s.cpu_seconds()
    s.type(b"0\r")
    s.wait()
    s.close()
    print(f"start-up to the first prompt: {startup * 1000:.1f} ms")
    print(f"CPU while the prompt waits {idle:.0f} s: {cpu1 - cpu0:.3f} s")

    keys = b"".join(b"%d.%03d\n" % (1 + i % 500, i % 1000) for i in range(100000)) + b"0\n"
    t0 = time.monotonic()
    out = subprocess.run([binary], input=keys, capture_output=True).stdout
    elapsed = time.monotonic() - t0
    print(f"pipe: 100,000 frequencies in {elapsed:.2f} s ({100000 / elapsed:,.0f} per s, {len(out)} bytes out)")


if __name__ == "__main__":
    main()
