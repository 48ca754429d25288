#!/usr/bin/env python3
"""The Windows build on wine's console against the Linux build, side by side
in one run, in the same tmux (80 x 25):

    python3 bench/windows_console.py --linux build/xtaldiv --windows build-windows/xtaldiv.exe [--runs 5]

For the 4692.16 table (1,236 lines), typed at the prompt, each build gets
  time   from the Enter sent to the last byte the pane's program sent to tmux
         (the table, the blank line and the next prompt drawn)
  bytes  what the pane's program sent to tmux meanwhile (the Linux build's
         own output; for the Windows build, what wine's console writes)
and how many of the table's lines tmux's scrollback and screen hold after
it (the lowest of the runs; all of them are needed). The builds take turns, so both see the same load; the figures are
medians. Goals: Windows / Linux at most 10x in time and 1.5x in bytes.
The wine prefix is WINEPREFIX, else build-windows/wineprefix beside the exe.
"""
import argparse
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

ENTRY = "4692.16"
TABLE_LINES = 1236
QUIET = 1.0  # seconds without a byte after which the table counts as done

# The pane's output as it reaches tmux, each chunk with its arrival time.
STAMPER = r"""
import os, sys, time
out = open(sys.argv[1], "wb")
while True:
    data = os.read(0, 65536)
    if not data:
        break
    out.write(b"%r %d\n" % (time.time(), len(data)))
    out.flush()
"""


class Tmux:
    def __init__(self, folder):
        self.socket = os.path.join(folder, "sock")
        self.folder = folder
        self.window = 0

    def __call__(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, *args], capture_output=True, text=True, check=True).stdout

    def kill(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)


def wait_for(predicate, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.02)
    return False


def one_run(tmux, command, stamper):
    """Time and bytes of the table for one build, in a fresh window."""
    tmux.window += 1
    name = f"w{tmux.window}"
    stamps = os.path.join(tmux.folder, f"{name}.stamps")
    if tmux.window == 1:
        # A window that stays, so that the server outlives each run's.
        tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "b", "-n", "keep", "sleep 3600")
        tmux("set-option", "-g", "history-limit", "5000")
        tmux("set-option", "-g", "default-size", "80x25")
    tmux("new-window", "-t", "b", "-n", name, command)
    target = f"b:{name}"
    size = tmux("display-message", "-t", target, "-p", "#{pane_width}x#{pane_height}").strip()
    if size != "80x25":
        raise RuntimeError(f"pane of {size}, not 80x25")
    text = lambda: tmux("capture-pane", "-t", target, "-p", "-S", "-")  # noqa: E731
    if not wait_for(lambda: "(MHz)" in text(), 60):
        raise RuntimeError(f"no prompt from {command}")
    tmux("send-keys", "-t", target, "-l", ENTRY)
    if not wait_for(lambda: ENTRY in text(), 10):
        raise RuntimeError("entry not shown")
    time.sleep(0.3)  # whatever follows the echo has gone out
    tmux("pipe-pane", "-t", target, "-o", f"python3 {shlex.quote(stamper)} {shlex.quote(stamps)}")
    time.sleep(0.3)
    sent = time.time()
    tmux("send-keys", "-t", target, "Enter")
    if not wait_for(lambda: text().rstrip().endswith("\nCrystal frequency  (MHz)"), 120):
        raise RuntimeError("no second prompt")

    def chunks():
        with open(stamps) as f:
            return [(float(t), int(n)) for t, n in (line.split() for line in f)]

    # Done once nothing more has arrived for QUIET seconds.
    wait_for(lambda: chunks() and time.time() - chunks()[-1][0] > QUIET, 60)
    got = chunks()
    lines = sum(1 for line in text().split("\n") if "kHz" in line)
    tmux("send-keys", "-t", target, "0", "Enter")
    return got[-1][0] - sent, sum(n for _, n in got), lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linux", required=True)
    ap.add_argument("--windows", required=True)
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    env = dict(os.environ, WINEDEBUG="-all")
    env.setdefault("WINEPREFIX", os.path.join(os.path.dirname(os.path.abspath(args.windows)), "wineprefix"))
    folder = tempfile.mkdtemp(prefix="xtaldiv-bench-windows-")
    stamper = os.path.join(folder, "stamp.py")
    with open(stamper, "w") as f:
        f.write(STAMPER)
    # One wine server for every run, started before the first.
    # (Not through pipes: the server it starts would hold them open.)
    subprocess.run(["wineboot", "-i"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    exports = f"WINEPREFIX={shlex.quote(env['WINEPREFIX'])} WINEDEBUG=-all"
    commands = {
        "linux": f"env -u NO_COLOR -u XTALDIV_COLORS TERM=tmux-256color {shlex.quote(os.path.abspath(args.linux))}",
        "windows": f"env -u NO_COLOR -u XTALDIV_COLORS {exports} wine {shlex.quote(os.path.abspath(args.windows))}",
    }
    tmux = Tmux(folder)
    figures = {name: [] for name in commands}
    try:
        for _ in range(args.runs):
            for name, command in commands.items():
                figures[name].append(one_run(tmux, command, stamper))
    finally:
        tmux.kill()
    median = {name: (statistics.median(t for t, _, _ in runs), statistics.median(b for _, b, _ in runs))
              for name, runs in figures.items()}
    whole = True
    for name, (seconds, size) in median.items():
        kept = min(lines for _, _, lines in figures[name])
        whole = whole and kept == TABLE_LINES
        print(f"{name:8} {seconds * 1000:9.1f} ms {size:9d} bytes {kept:5d} of {TABLE_LINES} lines kept   (runs: "
              + ", ".join(f"{t * 1000:.1f} ms {b} B" for t, b, _ in figures[name]) + ")")
    time_ratio = median["windows"][0] / median["linux"][0]
    bytes_ratio = median["windows"][1] / median["linux"][1]
    print(f"windows / linux: {time_ratio:.2f}x time (goal <= 10x), {bytes_ratio:.2f}x bytes (goal <= 1.5x)")
    return 0 if time_ratio <= 10 and bytes_ratio <= 1.5 and whole else 1


if __name__ == "__main__":
    sys.exit(main())
