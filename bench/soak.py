#!/usr/bin/env python3
"""Long soak runs: bench/soak.py [--bin build/xtaldiv] [--tables 100] [--cycles 100000]

- the 1,236-line table (4692.16) typed ahead --tables times on an 80 x 25
  pseudo-terminal, the output read as it comes, then 0: time, bytes, exit
  code, terminal modes restored, every table drawn;
- --cycles mixed frequencies through one run in a pipe, and a tenth of them:
  peak RSS of both (the program's own) and time.
The checks are those of tests/e2e/test_soak.py, which runs shorter versions.
"""
import argparse
import os
import sys
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
import test_robustness as robust  # noqa: E402
import test_soak as soak  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default="build/xtaldiv")
    ap.add_argument("--tables", type=int, default=100)
    ap.add_argument("--cycles", type=int, default=100_000)
    args = ap.parse_args()
    robust.BIN = os.path.abspath(args.bin)
    check = unittest.TestCase()
    ok = True

    try:
        run = soak.largest_tables_on_a_terminal(check, args.tables, timeout=600)
        print(f"4692.16 x {args.tables} on a terminal: {len(run.output)} bytes in {run.seconds:.2f} s, "
              f"exit 0, modes restored")
    except AssertionError as e:
        ok = False
        print(f"4692.16 x {args.tables} on a terminal: FAILED: {e}")
    finally:
        check.doCleanups()

    lines = soak.mixed_frequencies(8001, args.cycles)
    rss = {}
    for count in (args.cycles // 10, args.cycles):
        run = robust.run_pipe(soak.keys_for(lines[:count]), "Y", timeout=1200)
        rss[count] = run.rss_kb
        good = run.code == 0 and run.err == b""
        ok = ok and good
        own = "" if run.own_rss else " (includes the launcher)"
        print(f"{count} cycles through a pipe: {len(run.out)} bytes in {run.seconds:.2f} s, "
              f"peak RSS {run.rss_kb} KB{own}, exit {run.code}{'' if good else ' FAILED'}")
    growth = rss[args.cycles] - rss[args.cycles // 10]
    print(f"peak RSS growth from {args.cycles // 10} to {args.cycles} cycles: {growth} KB")
    if robust.SUBREAPER and growth > soak.GROWTH_SLACK_KB:
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
