#!/usr/bin/env python3
"""Frequencies from a pipe, side by side with a scripter's awk:
bench/pipe_table.py --bin build-bench/xtaldiv [--reference COMMIT] [--count N]

100,000 frequencies spread evenly in log from 1 to 100 MHz (fixed seed),
read from a file, transcript to /dev/null. Prints, in one run:
- the time of xtaldiv on the x87 path ("87" absent) and on the software path
  (87=N) against mawk with the awk script below (best of --repeat runs);
- the write calls of each path (strace) and the transcript's size;
- the peak RSS with the whole list and with a tenth of it;
- the instructions of each path (callgrind; --no-instructions skips it);
- the transcript's SHA-256 on both paths against the one of the build of
  --reference (built once in build-bench-ref/, from `git archive`).
"""
import argparse
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The commit before the transcript and arithmetic path were reworked.
DEFAULT_REFERENCE = "09cc755"

AWK_SCRIPT = r'''{ f = $1 + 0; if (f < 0.01) exit
  last = f / 0.1488 - 1; last = int(last + (last < 0 ? -0.5 : 0.5))
  first = f / 0.1432 + 1; first = int(first + 0.5)
  if (NR > 1) printf "\n"
  printf "Crystal frequency  (MHz)   %s", $1; col = 28 + length($1)
  for (d = first; d >= last; d--) {
    if (d == 0) { printf "\nError 11\n"; exit }
    o = f / d / 2
    if (o >= 0.069 && o <= 0.079) {
      if (col > 40) printf "\n"; else printf "%*s", 40 - col, ""
      printf "\xc3\xb7 %4d \xc3\xb7 2    =    %8.5f kHz\n", d, o * 1000; col = 1
      printf "%39s", ""; col = 40
    }
  }
  printf "\n" }
'''

PATHS = [("x87", {}), ("software", {"87": "N"})]


def frequency_list(path, count, seed=13):
    rng = random.Random(seed)
    with open(path, "w") as f:
        for _ in range(count):
            f.write("%.6f\n" % 10 ** rng.uniform(0, 2))


def environment(extra):
    env = {k: v for k, v in os.environ.items() if k != "87"}
    env.update(extra)
    return env


def timed(argv, list_path, env=None):
    """Wall time of one run with the list on stdin, output discarded."""
    with open(list_path, "rb") as stdin, open(os.devnull, "wb") as out:
        t0 = time.monotonic()
        subprocess.run(argv, stdin=stdin, stdout=out, env=env, check=True)
        return time.monotonic() - t0


def peak_rss(binary, list_path, env):
    """The program's own peak RSS in KiB (GNU time: measured from the exec on)."""
    with tempfile.NamedTemporaryFile(mode="r") as report, open(list_path, "rb") as stdin, \
            open(os.devnull, "wb") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, binary], stdin=stdin, stdout=out,
                       env=env, check=True)
        return int(report.read().split()[-1])


def transcript_hash(binary, list_path, env):
    with open(list_path, "rb") as stdin:
        out = subprocess.run([binary], stdin=stdin, stdout=subprocess.PIPE, env=env, check=True).stdout
    return hashlib.sha256(out).hexdigest(), len(out)


def write_calls(binary, list_path, env):
    with tempfile.NamedTemporaryFile(mode="r") as log, open(list_path, "rb") as stdin, \
            open(os.devnull, "wb") as out:
        subprocess.run(["strace", "-f", "-e", "trace=write", "-o", log.name, binary],
                       stdin=stdin, stdout=out, env=env, check=True)
        return sum(1 for line in log if re.search(r"\bwrite\(1,", line))


def instructions(binary, list_path, extra):
    # valgrind drops variables whose names are not identifiers, such as "87":
    # env(1) under valgrind sets them for the program.
    settings = [f"{k}={v}" for k, v in extra.items()]
    with open(list_path, "rb") as stdin, open(os.devnull, "wb") as out:
        result = subprocess.run(["valgrind", "--tool=callgrind", "--trace-children=yes",
                                 "--callgrind-out-file=/dev/null", "/usr/bin/env", *settings, binary],
                                stdin=stdin, stdout=out, stderr=subprocess.PIPE, env=environment({}), check=True,
                                text=True)
    found = re.search(r"Collected\s*:\s*(\d+)", result.stderr)
    return int(found.group(1)) if found else None


def reference_binary(commit):
    folder = os.path.join(ROOT, "build-bench-ref", commit)
    binary = os.path.join(folder, "out", "xtaldiv")
    if not os.path.exists(binary):
        source = os.path.join(folder, "src")
        os.makedirs(source, exist_ok=True)
        archive = subprocess.run(["git", "-C", ROOT, "archive", commit], stdout=subprocess.PIPE, check=True).stdout
        subprocess.run(["tar", "-x", "-C", source], input=archive, check=True)
        subprocess.run(["cmake", "-S", source, "-B", os.path.join(folder, "out"), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DXTALDIV_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", os.path.join(folder, "out"), "--target", "xtaldiv", "-j", "8"],
                       check=True, stdout=subprocess.DEVNULL)
    return binary


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(ROOT, "build-bench", "xtaldiv"))
    parser.add_argument("--reference", default=DEFAULT_REFERENCE, help="commit whose transcript must not change")
    parser.add_argument("--count", type=int, default=100_000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--no-instructions", action="store_true")
    parser.add_argument("--with-reference", action="store_true", help="the reference build's rows too")
    args = parser.parse_args()
    for tool in ("mawk", "strace", "/usr/bin/time") + (() if args.no_instructions else ("valgrind",)):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing (see bench/README.md)")

    with tempfile.TemporaryDirectory() as folder:
        full = os.path.join(folder, "list")
        tenth = os.path.join(folder, "tenth")
        awk = os.path.join(folder, "table.awk")
        frequency_list(full, args.count)
        frequency_list(tenth, args.count // 10)
        with open(awk, "w") as f:
            f.write(AWK_SCRIPT)

        reference = reference_binary(args.reference)
        expected, size = transcript_hash(reference, full, environment({}))
        print(f"{args.count} frequencies; transcript {size} bytes, reference {args.reference} sha256 {expected[:16]}")

        # (row name, binary, extra environment) for every row of the table.
        rows = [(f"xtaldiv {name}", args.bin, extra) for name, extra in PATHS]
        if args.with_reference:
            rows = [(f"{args.reference} {name}", reference, extra) for name, extra in PATHS] + rows

        # Interleaved rounds, so that a change of the machine's load hits every program alike.
        best = {}
        for _ in range(args.repeat):
            for name, binary, extra in rows:
                t = timed([binary], full, environment(extra))
                best[name] = min(best.get(name, t), t)
            t = timed(["mawk", "-f", awk], full)
            best["mawk"] = min(best.get("mawk", t), t)

        ok = True
        print(f"\n| | time | ÷ mawk {best['mawk']:.2f} s | write calls | peak RSS 1/10 → all | "
              f"instructions | transcript |")
        print("|---|---|---|---|---|---|---|")
        for name, binary, extra in rows:
            env = environment(extra)
            digest, _ = transcript_hash(binary, full, env)
            same = digest == expected
            ok = ok and same
            rss_tenth = peak_rss(binary, tenth, env)
            rss_full = peak_rss(binary, full, env)
            writes = write_calls(binary, full, env)
            count = "-" if args.no_instructions else f"{instructions(binary, full, extra):,}"
            print(f"| {name} | {best[name]:.2f} s | {best[name] / best['mawk']:.2f} | {writes} "
                  f"(bound {size // 65536 + 1}) | {rss_tenth} → {rss_full} KiB | {count} | "
                  f"{'unchanged' if same else 'CHANGED'} |")
    if not ok:
        sys.exit("the transcript differs from the reference build's")


if __name__ == "__main__":
    main()
