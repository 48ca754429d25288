#!/usr/bin/env python3
"""Frequencies from a pipe, side by side with a C program, mawk and cat:
bench/pipe_versus_c.py --bin build-bench/xtaldiv [--also NAME=BINARY] [--reference COMMIT] [--count N] [--runs N]

Two workloads of --count frequencies (fixed seed, "%.6f" a line), log-uniform
in 0.3..4000 MHz (long tables, about 110 lines each) and in 0.3..3 MHz (short
tables, about one line each), read from a file, output to /dev/null. In one
run, per workload:
- the median wall time and CPU time (user + system) of --runs interleaved
  rounds of: bench/pipe_table.c (long double, strtold, printf("%8.5Lf"),
  stdio; built with cc -O2), xtaldiv on the x87 path ("87" absent) and the
  software path (87=N) (and every --also build on both), mawk with bench/pipe_table.py's script, and `cat` of
  xtaldiv's transcript; each against the C program and against cat;
- the instructions per table line and per frequency (callgrind, on the first
  --instruction-count frequencies; --no-instructions skips it);
- the transcript's SHA-256 on both paths against the build of --reference
  (built once in build-bench-ref/), and whether the C program's transcript
  is the same bytes;
- the peak RSS of both paths with 10 and with --rss-count short-table
  frequencies.
"""
import argparse
import hashlib
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import pipe_table

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORKLOADS = [("long tables, 0.3-4000 MHz", 4000.0), ("short tables, 0.3-3 MHz", 3.0)]


def frequency_list(path, count, high, seed=13):
    rng = random.Random(seed)
    low = 0.3
    with open(path, "w") as f:
        for _ in range(count):
            f.write("%.6f\n" % (low * (high / low) ** rng.random()))


def timed(argv, stdin_path, env=None):
    """(wall, user + system CPU) of one run, output to /dev/null."""
    with open(stdin_path, "rb") as stdin, open(os.devnull, "wb") as out:
        t0 = time.monotonic()
        process = subprocess.Popen(argv, stdin=stdin, stdout=out, env=env)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - t0
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed")
    return wall, usage.ru_utime + usage.ru_stime


def transcript(binary, list_path, env, out_path=None):
    with open(list_path, "rb") as stdin, open(out_path or os.devnull, "wb") as out:
        digest = hashlib.sha256()
        process = subprocess.Popen([binary], stdin=stdin, stdout=subprocess.PIPE, env=env)
        lines = 0
        size = 0
        for chunk in iter(lambda: process.stdout.read(1 << 20), b""):
            digest.update(chunk)
            lines += chunk.count(b"kHz\n")
            size += len(chunk)
            if out_path:
                out.write(chunk)
        if process.wait() != 0:
            sys.exit(f"{binary} failed")
    return digest.hexdigest(), size, lines


def head(path, count, out_path):
    with open(path) as f, open(out_path, "w") as out:
        for _, line in zip(range(count), f):
            out.write(line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(ROOT, "build-bench", "xtaldiv"))
    parser.add_argument("--reference", default=pipe_table.DEFAULT_REFERENCE,
                        help="commit whose transcripts must not change")
    parser.add_argument("--count", type=int, default=100_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--instruction-count", type=int, default=2_000)
    parser.add_argument("--rss-count", type=int, default=1_000_000)
    parser.add_argument("--no-instructions", action="store_true")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=BINARY",
                        help="rows for another build on both paths, in the same rounds (e.g. before=build-old/xtaldiv)")
    args = parser.parse_args()
    for tool in ("cc", "mawk", "/usr/bin/time") + (() if args.no_instructions else ("valgrind",)):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing (see bench/README.md)")
    binary = os.path.abspath(args.bin)
    reference = pipe_table.reference_binary(args.reference)
    ok = True

    with tempfile.TemporaryDirectory() as folder:
        c_program = os.path.join(folder, "pipe_table")
        subprocess.run(["cc", "-O2", "-o", c_program, os.path.join(ROOT, "bench", "pipe_table.c"), "-lm"],
                       check=True)
        awk = os.path.join(folder, "table.awk")
        with open(awk, "w") as f:
            f.write(pipe_table.AWK_SCRIPT)
        paths = [(f"xtaldiv {name}", pipe_table.environment(extra), extra) for name, extra in pipe_table.PATHS]
        # (row name, binary, environment, extra) of every xtaldiv row.
        builds = [(name, binary, env, extra) for name, env, extra in paths]
        for also in args.also:
            label, other = also.split("=", 1)
            builds += [(f"{label} {name}", os.path.abspath(other), pipe_table.environment(extra), extra)
                       for name, extra in pipe_table.PATHS]

        for title, high in WORKLOADS:
            frequencies = os.path.join(folder, "list")
            frequency_list(frequencies, args.count, high)
            kept = os.path.join(folder, "transcript")
            expected, size, lines = transcript(reference, frequencies, pipe_table.environment({}))
            c_digest, _, _ = transcript(c_program, frequencies, None)
            print(f"\n## {args.count:,} frequencies, {title}: {lines:,} table lines, transcript {size:,} bytes")
            print(f"reference {args.reference} sha256 {expected[:16]}; the C program's transcript is "
                  f"{'the same bytes' if c_digest == expected else 'different (rounding of the last digit)'}")
            verdicts = {}
            for name, build, env, _ in builds:
                digest, _, _ = transcript(build, frequencies, env, kept if name == "xtaldiv x87" else None)
                verdicts[name] = "unchanged" if digest == expected else "CHANGED"
                ok = ok and digest == expected

            rows = [("C program", [c_program], None)] + [(name, [build], env) for name, build, env, _ in builds] + \
                   [("mawk", ["mawk", "-f", awk], None), ("cat of the transcript", ["cat", kept], None)]
            walls = {name: [] for name, _, _ in rows}
            cpus = {name: [] for name, _, _ in rows}
            # Interleaved rounds, so that a change of the machine's load hits every program alike.
            for _ in range(args.runs):
                for name, argv, env in rows:
                    wall, cpu = timed(argv, frequencies if name != "cat of the transcript" else os.devnull, env)
                    walls[name].append(wall)
                    cpus[name].append(cpu)
            wall = {name: statistics.median(v) for name, v in walls.items()}
            cpu = {name: statistics.median(v) for name, v in cpus.items()}

            counts = {}
            if not args.no_instructions:
                sample = os.path.join(folder, "sample")
                head(frequencies, args.instruction_count, sample)
                _, _, sample_lines = transcript(reference, sample, pipe_table.environment({}))
                for name, argv, env in rows[:1 + len(builds)]:
                    extra = next((e for n, _, _, e in builds if n == name), {})
                    total = pipe_table.instructions(argv[0], sample, extra)
                    counts[name] = (total / max(sample_lines, 1), total / args.instruction_count)

            c = "C program"
            print(f"\n| | wall (median of {args.runs}) | ÷ C | ÷ cat | CPU | ÷ C | instructions a table line | "
                  "a frequency | transcript |")
            print("|---|---|---|---|---|---|---|---|---|")
            for name, _, _ in rows:
                per_line, per_frequency = (f"{counts[name][0]:,.0f}", f"{counts[name][1]:,.0f}") \
                    if name in counts else ("", "")
                print(f"| {name} | {wall[name]:.3f} s | {wall[name] / wall[c]:.2f} | "
                      f"{wall[name] / wall['cat of the transcript']:.1f} | {cpu[name]:.3f} s | "
                      f"{cpu[name] / cpu[c]:.2f} | {per_line} | {per_frequency} | {verdicts.get(name, '')} |")

        tiny = os.path.join(folder, "tiny")
        many = os.path.join(folder, "many")
        frequency_list(tiny, 10, 3.0)
        frequency_list(many, args.rss_count, 3.0)
        print(f"\npeak RSS, 10 → {args.rss_count:,} short-table frequencies:", end="")
        for name, build, env, _ in builds:
            print(f" {name} {pipe_table.peak_rss(build, tiny, env)} → {pipe_table.peak_rss(build, many, env)} KiB;",
                  end="")
        print()
    if not ok:
        sys.exit("a transcript differs from the reference build's")


if __name__ == "__main__":
    main()
