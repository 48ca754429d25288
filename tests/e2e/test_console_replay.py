#!/usr/bin/env python3
"""Console operation sequences drawn by the terminal display into a real
terminal emulator (tmux) show the same characters and colours, cell for cell,
as the console's own grid: random scripts of writes (every byte value),
colours, line ends, column moves, step backs, clears and scrolls, on an 80 x 25
terminal, a 60-column one (a 40-column grid) and a 30-column one (clipped),
each under a terminal type with bce and one without, in each colour mode (16
SGR colours, 256 colours, true colour)."""
import os
import random
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_runner import parse_args, require_tmux, run_suite  # noqa: E402
from tmux_harness import COLOUR_MODES, TmuxRun  # noqa: E402

TOOL = None
# Per colour mode, a terminal type whose terminfo entry has bce and one
# without, each giving the mode by its colour count.
TERMS = {"16": ("xterm", "screen"), "256": ("xterm-256color", "screen-256color"),
         "truecolor": ("xterm-256color", "screen-256color")}
BCE = ("xterm", "xterm-256color")
LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def glyph(code):
    if code < 32:
        return LOW_GLYPHS[code]
    if code == 127:
        return "⌂"
    if code == 255:
        return "\u00a0"
    return bytes([code]).decode("cp437")


def random_script(rng, length):
    ops = []
    for _ in range(length):
        kind = rng.choices(["text", "colour", "newline", "column", "room", "back", "clear", "repeat", "cursor"],
                           [40, 12, 12, 8, 4, 6, 2, 4, 2])[0]
        if kind == "text":
            data = bytes(rng.randrange(256) for _ in range(rng.choice([1, 2, 5, 31, 80, 120])))
            ops.append("text " + data.hex())
        elif kind == "colour":
            ops.append(f"colour {rng.randrange(32)} {rng.choice([-1, rng.randrange(16)])}")
        elif kind == "newline":
            ops.append("newline")
        elif kind == "column":
            ops.append(f"column {rng.choice([1, 10, 40, 41, 79, 80, 81, 300])}")
        elif kind == "room":
            ops.append(f"room {rng.choice([1, 19, 31, 40, 80, 100])}")
        elif kind == "back":
            ops.append("back")
        elif kind == "clear":
            ops.append(f"clear {rng.choice([-1, 0, 1, 2, 3, 5])}")
        elif kind == "repeat":
            ops.append(f"repeat {rng.randrange(256)} 1")
        else:
            ops.append(rng.choice(["show", "hide"]))
    return ["clear -1"] + ops


class ConsoleReplayTest(unittest.TestCase):
    def replay(self, script, columns, rows=25, term="screen-256color", colours="256"):
        folder = tempfile.mkdtemp(prefix="xtaldiv-replay-")
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, "script")
        grid_path = os.path.join(folder, "grid")
        with open(path, "w") as f:
            f.write("\n".join(script) + "\n")
        run = TmuxRun(TOOL, columns, rows, env={"TERM": term}, args=f"{path} {grid_path}", colours=colours)
        self.addCleanup(run.close)
        self.assertTrue(run.wait_for(lambda: os.path.exists(grid_path), 20), "no grid written")
        with open(grid_path) as f:
            grid = [[tuple(int(x, 16) for x in cell.split(":")) for cell in line.split()] for line in f]
        width = len(grid[0])

        def shown(screen):
            # A cell left out of the capture (erased by a bce line feed) is blank.
            return all((screen[r][c].char if c < len(screen[r]) else " ") == (glyph(row[c][0]) if row[c][0] else " ")
                       for r, row in enumerate(grid) for c in range(min(width, columns)))

        # The tool has written everything once the grid file exists; the
        # terminal shows it a moment later.
        run.wait_for(lambda: shown(run.screen()), 10)
        screen = run.screen()
        run.send_hex(b"\r")
        self.assertTrue(run.ended())
        self.assertTrue(run.modes_restored())
        for r, row in enumerate(grid):
            for c in range(min(width, columns)):
                code, attr = row[c]
                where = f"row {r + 1} column {c + 1}"
                if term in BCE and c >= len(screen[r]):
                    # Cells a line feed erased in the background colour are
                    # left out of tmux's capture, background and all (the
                    # unit tests' terminal model checks that background).
                    self.assertEqual(code, 32, where)
                    continue
                cell = screen[r][c]
                self.assertEqual(cell.char, glyph(code) if code else " ", where)
                self.assertEqual(cell.bg, (attr >> 4) & 7, where)
                if term in BCE and code == 32 and cell.fg is None:
                    continue  # a blank erased in its background by a line feed: no foreground to show
                self.assertEqual(cell.fg, attr & 15, where)
                self.assertEqual(cell.blink, bool(attr & 0x80), where)
                # In 16 colours a bright foreground is bold as well.
                self.assertEqual(cell.bold, colours == "16" and bool(attr & 8), where)

    def test_random_scripts(self):
        # A terminal type whose entry has bce (rows scrolled in are left to
        # the line feed) and one without (their blanks are written); three
        # scripts a width in the 256 colours that tmux's own type gives, one
        # in the other modes.
        for colours in COLOUR_MODES:
            for term in TERMS[colours]:
                rng = random.Random(437)
                for columns in (80, 60, 30):
                    for n in range(3 if colours == "256" else 1):
                        with self.subTest(colours=colours, term=term, columns=columns, script=n):
                            self.replay(random_script(rng, 150), columns, term=term, colours=colours)

    def test_every_byte_and_colour(self):
        script = ["clear -1"]
        for fg in range(16):
            script.append(f"colour {fg} {fg % 8}")
            script.append("text " + bytes(range(fg * 16, fg * 16 + 16)).hex())
        script += ["colour 23 3", "text " + bytes(range(64)).hex()]
        for colours in COLOUR_MODES:
            with self.subTest(colours=colours):
                self.replay(script, 80, term=TERMS[colours][1], colours=colours)


def main():
    global TOOL
    args, rest = parse_args()
    TOOL = os.path.join(os.path.dirname(os.path.abspath(args.bin)), "xtaldiv-console-replay")
    require_tmux()
    return run_suite("console replay", rest)


if __name__ == "__main__":
    sys.exit(main())
