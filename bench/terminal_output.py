#!/usr/bin/env python3
"""Terminal output figures, side by side for several builds of the program:

    bench/terminal_output.py --bin before=OLD/xtaldiv --bin after=build-bench/xtaldiv

For the 4692.16 table (1,236 lines) on an 80 x 25 terminal, a 40-column one
and an 80 x 400 one, each build gets:
  bytes    bytes written to the terminal / bytes of the same screens as a transcript
  writes   write() calls for the table (strace), and its bytes per call
  tmux     wall time of the table in tmux / `cat` of the transcript in the same tmux
  tall     the table's time in tmux on this size / on 80 x 25
  cpu      CPU of the terminal path / CPU of the transcript path (whole runs,
           the two taken in turns)
  key      CPU per typed key (digits and Backspaces pasted on a pseudo-terminal)
           (bytes, writes, cpu and key on a pseudo-terminal read by this script)
TERM is xterm-256color (an entry with bce; tmux erases in the background
colour as well). Times are medians of a few runs.
"""
import argparse
import os
import select
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_session import PtySession  # noqa: E402

TABLE_KEYS = b"4692.16\r0\r"
TERM = "xterm-256color"
SIZES = [("80x25", 80, 25), ("40 columns", 40, 25), ("80x400", 80, 400)]


def environment():
    env = dict(os.environ)
    env["TERM"] = TERM
    env.pop("NO_COLOR", None)
    return env


def transcript_of(binary):
    return subprocess.run([binary], input=TABLE_KEYS.replace(b"\r", b"\n"), capture_output=True,
                          env=environment(), check=True).stdout


def cpu_of_transcript(binary):
    """CPU of one whole run of the transcript path (output to /dev/null)."""
    with open(os.devnull, "wb") as sink:
        proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=sink, env=environment())
        proc.stdin.write(TABLE_KEYS.replace(b"\r", b"\n"))
        proc.stdin.close()
        _, _, usage = os.wait4(proc.pid, 0)
        proc.returncode = 0
    return usage.ru_utime + usage.ru_stime


def finish(session):
    """Reads until the program ends; its resource usage."""
    while True:
        session.read_for(0.02)
        pid, _, usage = os.wait4(session.pid, os.WNOHANG)
        if pid:
            session.read_for(0.05)
            session.close()
            return usage


def terminal_run(binary, columns, rows, strace_to=None):
    """Bytes of the table on a pseudo-terminal, and the CPU of the whole run."""
    argv = [binary] if strace_to is None else [shutil.which("strace"), "-qq", "-e", "trace=write,writev", "-o", strace_to, binary]
    s = PtySession(argv, columns, rows, env=environment())
    s.read_until(b"(MHz)")
    start = len(s.output)
    s.type(TABLE_KEYS)
    usage = finish(s)
    out = bytes(s.output[start:])
    # Up to the prompt after the table (what follows is the end's "0").
    table = out[:out.rfind(b"(MHz)")]
    return len(table), usage.ru_utime + usage.ru_stime


def write_calls(binary, columns, rows):
    with tempfile.NamedTemporaryFile(prefix="xtaldiv-strace-") as log:
        terminal_run(binary, columns, rows, strace_to=log.name)
        lines = open(log.name).read().splitlines()
    return sum(1 for line in lines if line.startswith(("write(1,", "writev(1,")))


def key_cost(binary, columns, rows, keys):
    """CPU seconds per key for `keys` pasted digits and Backspaces."""
    s = PtySession([binary], columns, rows, env=environment())
    s.read_until(b"(MHz)")
    s.read_for(0.2)
    cpu0 = s.cpu_seconds()
    paste = b"1\x7f" * (keys // 2)
    sent = 0
    while sent < len(paste):
        readable, writable, _ = select.select([s.master], [s.master], [], 1.0)
        if readable:
            s.output += os.read(s.master, 65536)
        if writable:
            sent += os.write(s.master, paste[sent:sent + 1024])
    s.type(b"0\r")
    usage = finish(s)
    return (usage.ru_utime + usage.ru_stime - cpu0) / keys


def tmux_times(binary, columns, rows, transcript_path, runs):
    """Median wall times of the table and of `cat` of its transcript, each
    drawn in the same tmux pane of the given size."""
    folder = tempfile.mkdtemp(prefix="xtaldiv-bench-tmux-")
    keys = os.path.join(folder, "keys")
    with open(keys, "wb") as f:
        f.write(TABLE_KEYS.replace(b"\r", b"\n"))
    results = os.path.join(folder, "times")
    script = os.path.join(folder, "run.sh")
    with open(script, "w") as f:
        f.write(f"""
for i in $(seq {runs}); do
  clear
  t0=$(date +%s.%N); TERM={TERM} {shlex.quote(binary)} < {keys}; t1=$(date +%s.%N)
  clear
  t2=$(date +%s.%N); cat {shlex.quote(transcript_path)}; t3=$(date +%s.%N)
  echo "$t0 $t1 $t2 $t3" >> {results}
done
mv {results} {results}.done
sleep 600
""")
    socket = os.path.join(folder, "sock")
    subprocess.run(["tmux", "-S", socket, "new-session", "-d", "-x", str(columns), "-y", str(rows), "-s", "b",
                    f"bash {shlex.quote(script)}"], check=True)
    try:
        end = time.monotonic() + 600
        while not os.path.exists(results + ".done") and time.monotonic() < end:
            time.sleep(0.1)
        rows_of_times = [[float(x) for x in line.split()] for line in open(results + ".done")]
    finally:
        subprocess.run(["tmux", "-S", socket, "kill-server"], capture_output=True)
    program = statistics.median(t1 - t0 for t0, t1, _, _ in rows_of_times)
    cat = statistics.median(t3 - t2 for _, _, t2, t3 in rows_of_times)
    return program, cat


def measure(binary, runs, keys):
    transcript = transcript_of(binary)
    path = tempfile.mktemp(prefix="xtaldiv-transcript-")
    with open(path, "wb") as f:
        f.write(transcript)
    figures = {}
    base_time = None
    for name, columns, rows in SIZES:
        # The two paths in turns, so that both see the same load; the CPU
        # figure has three times the runs of the others (a run is short).
        runs_here = []
        transcript_runs = []
        for _ in range(3 * runs):
            transcript_runs.append(cpu_of_transcript(binary))
            runs_here.append(terminal_run(binary, columns, rows))
        table_bytes = runs_here[0][0]
        cpu = statistics.median(c for _, c in runs_here)
        transcript_cpu = statistics.median(transcript_runs)
        writes = write_calls(binary, columns, rows)
        program, cat = tmux_times(binary, columns, rows, path, runs)
        if name == "80x25":
            base_time = program
        figures[name] = {
            "bytes": f"{table_bytes / len(transcript):.2f} ({table_bytes:,} / {len(transcript):,})",
            "writes": f"{writes:,} ({table_bytes / max(writes, 1):,.0f} bytes each)",
            "tmux": f"{program / cat:.2f} ({program * 1000:.0f} ms / {cat * 1000:.0f} ms)",
            "tall": f"{program / base_time:.2f} ({program * 1000:.0f} ms / {base_time * 1000:.0f} ms)",
            "cpu": f"{cpu / transcript_cpu:.2f} ({cpu * 1000:.1f} ms / {transcript_cpu * 1000:.1f} ms)",
            "key": f"{key_cost(binary, columns, rows, keys) * 1e6:.1f} us ({keys:,} keys)",
        }
    os.unlink(path)
    return figures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", action="append", required=True, help="NAME=PATH, once per build")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--keys", type=int, default=100000)
    args = ap.parse_args()
    builds = [b.split("=", 1) for b in args.bin]
    results = {name: measure(os.path.abspath(path), args.runs, args.keys) for name, path in builds}
    rows = ["bytes", "writes", "tmux", "tall", "cpu", "key"]
    for size, _, _ in SIZES:
        print(f"\n{size} (TERM={TERM})")
        print(f"  {'figure':8}" + "".join(f"{name:>44}" for name, _ in builds))
        for row in rows:
            cells = [results[name][size].get(row) for name, _ in builds]
            if all(c is None for c in cells):
                continue
            print(f"  {row:8}" + "".join(f"{c or '-':>44}" for c in cells))


if __name__ == "__main__":
    main()
