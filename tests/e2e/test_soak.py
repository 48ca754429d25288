#!/usr/bin/env python3
"""Soak runs of the real binary.

- 10,000 cycles of mixed frequencies through one run in a pipe: every cycle
  is in the transcript, 87=Y and 87=N give the same transcript, and the peak
  RSS after 10,000 cycles is that after 1,000 (no growth per cycle; the
  least of three runs each).
- The 1,236-line table (4692.16) a hundred times on a pseudo-terminal, typed
  ahead, the output read as it comes: every table is drawn, 0 ends the run,
  exit code 0, terminal modes restored, cursor visible.
"""
import hashlib
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_robustness as robust  # noqa: E402
from e2e_runner import parse_args, run_suite  # noqa: E402

# The file-backed part of a peak RSS (pages of the binary and the C library
# mapped around a fault) goes up or down by up to some 200 KB from run to run
# when other processes churn the page cache; growth of even 30 bytes a cycle
# over the 9,000 cycles more would be more.
GROWTH_SLACK_KB = 256
LARGEST_TABLE = b"4692.16"
# The items of the table's last line, each sent whole.
LAST_LINE_ITEMS = ("÷ %31532 ÷ 2".encode("utf-8"), b"74.40315 kHz")


def mixed_frequencies(seed, count):
    """Typed frequencies that all keep the program going (0.2232 to 4692.2
    MHz): small and medium ones with 1 to 8 decimals, the worked examples,
    now and then a large table, in different spellings."""
    rng = random.Random(seed)
    worked = [b"10", b"4.194304", b"14.31818", b"1", b"0.25", b"1E1", b"+14.31818", b" 10 MHz", b"&HA", b"4.194304D0"]
    lines = []
    for _ in range(count):
        pick = rng.random()
        if pick < 0.70:
            lines.append(b"%.*f" % (rng.randrange(1, 9), rng.uniform(0.23, 60.0)))
        elif pick < 0.90:
            lines.append(b"%.*f" % (rng.randrange(0, 6), rng.uniform(60.0, 300.0)))
        elif pick < 0.995:
            lines.append(rng.choice(worked))
        else:
            lines.append(b"%.2f" % rng.uniform(1000.0, 4692.0))
    return lines


def keys_for(lines):
    return b"".join(line + b"\n" for line in lines) + b"0\n"


class PipeSoak(unittest.TestCase):
    def test_ten_thousand_cycles_without_growth(self):
        lines = mixed_frequencies(8001, 10_000)
        rss = {}
        for count in (1_000, 10_000):
            keys = keys_for(lines[:count])
            digests = {}
            for option in ("Y", "N"):
                run = robust.run_pipe(keys, option, timeout=240)
                robust.FIGURES.append((f"pipe {count} cycles 87={option}", run.rss_kb, run.seconds))
                self.assertEqual(run.code, 0)
                self.assertEqual(run.err, b"")
                digests[option] = hashlib.sha256(run.out).hexdigest()
                # The least of three runs: the noise of a peak (a page
                # touched by chance) only ever adds; growth shows in every run.
                rss[(count, option)] = min([run.rss_kb] + [robust.run_pipe(keys, option, timeout=240).rss_kb
                                                           for _ in range(2)])
                if option == "Y":
                    text = run.text
                    rows = text.split("\n")
                    prompts = sum(1 for r in rows if r.startswith(robust.PROMPT_ROW))
                    self.assertEqual(prompts, count + 1, "one prompt per cycle and the last one")
                    self.assertEqual(rows[-2], robust.PROMPT + "0")
                    self.assertLessEqual(max(robust.entry_extents(text)), 255)
            self.assertEqual(digests["Y"], digests["N"], f"{count} cycles: 87=Y and 87=N differ")
        if robust.SUBREAPER:
            for option in ("Y", "N"):
                self.assertLessEqual(rss[(10_000, option)], rss[(1_000, option)] + GROWTH_SLACK_KB,
                                     f"peak RSS grew from 1,000 to 10,000 cycles (87={option})")


def largest_tables_on_a_terminal(test, times, timeout=120.0):
    """Types the 4692.16 table `times` times ahead, then 0; returns the run."""
    run = robust.PtyRun(robust.terminal_env())
    test.addCleanup(run.close)
    test.assertTrue(run.read_until(b"(MHz)"), "no prompt")
    test.assertTrue(run.type(LARGEST_TABLE + b"\r") and run.read_until(b"31532", timeout=timeout))
    test.assertTrue(run.type((LARGEST_TABLE + b"\r") * (times - 1) + b"0\r"))
    test.assertEqual(run.wait(timeout), 0)
    test.assertTrue(run.modes_restored(), "terminal modes not restored")
    out = bytes(run.output)
    test.assertGreater(out.rfind(b"\x1b[?25h"), out.rfind(b"\x1b[?25l"), "cursor visible at the end")
    test.assertGreater(out.rfind(b"\x1b[?7h"), out.rfind(b"\x1b[?7l"), "autowrap on at the end")
    # Each table's last line is drawn on a fresh bottom row, so its items are sent whole.
    for item in LAST_LINE_ITEMS:
        test.assertEqual(out.count(item), times, "every table drawn to its last line")
    test.assertEqual(out.count(b"(MHz)"), times + 1, "every prompt drawn")
    return run


class TerminalSoak(unittest.TestCase):
    def test_largest_table_a_hundred_times(self):
        run = largest_tables_on_a_terminal(self, 100, timeout=300.0)
        robust.FIGURES.append((f"pty 4692.16 x 100, {len(run.output)} bytes", None, run.seconds))


def main():
    args, rest = parse_args()
    robust.BIN = os.path.abspath(args.bin)
    return run_suite("soak", rest, after=lambda result: robust.print_figures())


if __name__ == "__main__":
    sys.exit(main())
