#!/usr/bin/env python3
"""The real binary in a real xterm (default palette, -tn xterm-256color) under
Xvfb: the worked example 10 typed with synthetic keys, the screen taken with
`import -window root` and its pixels measured. The brightest glyph pixels of
a light-grey line must be #AAAAAA (within a few steps), those of a
highlighted line #FFFFFF, the background #000000: with 256 colours (what
xterm-256color gets by itself) and with true colour (COLORTERM=truecolor).
The 16 SGR colours are measured too, for comparison: there the theme decides.
Each screenshot is kept in the build folder (xterm-screens/). Exits 77
(skipped) when Xvfb or xterm cannot start at all."""
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_runner import parse_args, run_suite  # noqa: E402

BIN = None
ARTEFACTS = None
SKIPPED = 77
COLUMNS, ROWS = 80, 25
BLACK = (0, 0, 0)
GREY = (170, 170, 170)
WHITE = (255, 255, 255)
STEPS = 6  # how far a channel may be from the PC value (256 colours: 168 for 170)


def end_process(process):
    """Terminates `process` (killed if it has not ended within 5 s) and reaps it."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class CannotStart(Exception):
    pass


def wait_until(predicate, timeout):
    """predicate()'s first true value within `timeout` seconds, else None."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= end:
            return value or None
        time.sleep(0.05)


class Picture:
    """An RGB picture (from a binary PPM)."""

    def __init__(self, ppm: bytes):
        magic, width, height, maxval, self.pixels = ppm.split(maxsplit=4)
        if magic != b"P6" or int(maxval) != 255:
            raise ValueError("not an 8-bit P6 picture")
        self.width, self.height = int(width), int(height)

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def save_png(self, path):
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        stride = 3 * self.width
        raw = b"".join(b"\0" + self.pixels[y * stride:(y + 1) * stride] for y in range(self.height))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class Grid:
    """The terminal's cells in a picture: the program paints every cell's
    background black, xterm's own background and the root window are white,
    so the box of black pixels is the 80 x 25 grid."""

    def __init__(self, picture: Picture):
        self.picture = picture
        top = bottom = left = right = None
        for y in range(picture.height):
            row = picture.pixels[3 * y * picture.width:3 * (y + 1) * picture.width]
            first = last = None
            i = row.find(b"\0\0\0")
            while i != -1:
                if i % 3 == 0:
                    first = i // 3 if first is None else first
                    last = i // 3
                i = row.find(b"\0\0\0", i + (3 - i % 3 if i % 3 else 3))
            if first is None:
                continue
            top = y if top is None else top
            bottom = y
            left = first if left is None else min(left, first)
            right = last if right is None else max(right, last)
        self.found = top is not None and (right - left + 1) % COLUMNS == 0 and (bottom - top + 1) % ROWS == 0
        if self.found:
            self.left, self.top = left, top
            self.cell_width = (right - left + 1) // COLUMNS
            self.cell_height = (bottom - top + 1) // ROWS

    def pixels(self, row, first_column, last_column):
        """Every pixel of the cells of `row` from `first_column` to `last_column` (all from 1)."""
        p = self.picture
        y0 = self.top + (row - 1) * self.cell_height
        x0 = self.left + (first_column - 1) * self.cell_width
        x1 = self.left + last_column * self.cell_width
        for y in range(y0, y0 + self.cell_height):
            for x in range(x0, x1):
                yield p.at(x, y)

    def brightest(self, row, first_column=1, last_column=COLUMNS):
        """The brightest pixel that is not background in those cells; None when all are black."""
        glyph = [c for c in self.pixels(row, first_column, last_column) if c != BLACK]
        return max(glyph, key=sum) if glyph else None

    def background(self):
        """The most common colour of the grid."""
        counts = {}
        for row in range(1, ROWS + 1):
            for c in self.pixels(row, 1, COLUMNS):
                counts[c] = counts.get(c, 0) + 1
        return max(counts, key=counts.get)


def hex_colour(rgb):
    return "#%02X%02X%02X" % rgb if rgb else "none"


class Xvfb:
    def __init__(self):
        if shutil.which("Xvfb") is None:
            raise CannotStart("Xvfb is not installed")
        read_end, write_end = os.pipe()
        try:
            # -displayfd: the server picks a free display and writes its number when it is ready.
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x400x24", "-nolisten", "tcp",
                 "-wr", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        finally:
            os.close(write_end)
        number = b""
        end = time.monotonic() + 15
        while not number.endswith(b"\n") and time.monotonic() < end:
            ready, _, _ = select.select([read_end], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                break
            data = os.read(read_end, 16)
            if not data:
                break
            number += data
        os.close(read_end)
        if not number.strip().isdigit():
            self.stop()
            raise CannotStart("Xvfb did not start: " + self.process.stderr.read().decode(errors="replace")[-500:])
        self.display = ":" + number.strip().decode()

    def stop(self):
        end_process(self.process)


class Xterm:
    """xtaldiv in an xterm with its default palette on the Xvfb display."""

    def __init__(self, server, env):
        if shutil.which("xterm") is None:
            raise CannotStart("xterm is not installed")
        self.dir = tempfile.mkdtemp(prefix="xtaldiv-xterm-")
        self.rc = os.path.join(self.dir, "rc")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("COLORTERM", "XTALDIV_COLORS", "NO_COLOR", "COLUMNS", "LINES",
                                 "XENVIRONMENT", "XAPPLRESDIR", "XUSERFILESEARCHPATH")}
        # No resource file of the user's: xterm's own defaults.
        self.env.update({"DISPLAY": server.display, "HOME": self.dir})
        # Given to the program inside: xterm drops COLORTERM from its own environment.
        program = ["env"] + [f"{k}={v}" for k, v in env.items()] + [BIN]
        self.log = os.path.join(self.dir, "xterm.log")
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(
                ["xterm", "-tn", "xterm-256color", "-geometry", f"{COLUMNS}x{ROWS}+0+0", "-bw", "0",
                 "-xrm", "XTerm*allowSendEvents: true",
                 "-e", "sh", "-c", '"$@"; echo $? > "$0.tmp"; mv "$0.tmp" "$0"', self.rc, *program],
                env=self.env, stdout=subprocess.DEVNULL, stderr=log)
        self.window = wait_until(self.find_window, 15)
        if self.process.poll() is not None:
            with open(self.log) as log:
                raise CannotStart("xterm did not start: " + log.read()[-500:])
        if self.window is None:
            raise AssertionError("no xterm window within 15 s")

    def find_window(self):
        if self.process.poll() is not None:
            return True  # ended: nothing to wait for
        # By process: a window of an xterm that just ended may still be listed.
        found = self.xdotool("search", "--pid", str(self.process.pid), check=False).split()
        return found[0] if found else None

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise AssertionError(f"xdotool {' '.join(args)}: {result.stderr}")
        return result.stdout

    def type(self, text):
        self.xdotool("type", "--window", self.window, "--delay", "5", text)

    def enter(self, last=False):
        # The last Enter ends the program and xterm with it, possibly before
        # the key's release is sent: that one may fail.
        self.xdotool("key", "--window", self.window, "Return", check=not last)

    def picture(self):
        shot = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, check=True)
        return Picture(shot.stdout)

    def wait_for_grid(self, ready, timeout=20):
        """The grid of the first screenshot that satisfies ready(grid) and
        equals the one before it (xterm has drawn everything), else the last
        one's grid."""
        last = [None]

        def attempt():
            before = last[0]
            grid = last[0] = Grid(self.picture())
            stable = before is not None and before.picture.pixels == grid.picture.pixels
            return grid if stable and grid.found and ready(grid) else None
        return wait_until(attempt, timeout) or last[0]

    def exit_code(self, timeout=10):
        if wait_until(lambda: os.path.exists(self.rc), timeout) is None:
            return None
        with open(self.rc) as f:
            return int(f.read())

    def close(self):
        end_process(self.process)
        shutil.rmtree(self.dir, ignore_errors=True)


SERVER = None
FIGURES = []
PROMPT_COLUMNS = 27
# Worked example 10: the table rows 1-6 from column 40, 69 and 68 (rows 3
# and 4) bright; row 7 empty; row 8 the next prompt.
HIGHLIGHTED = {3, 4}


def near(rgb, want):
    return rgb is not None and all(abs(a - b) <= STEPS for a, b in zip(rgb, want))


class XtermTest(unittest.TestCase):
    def measure(self, mode, env):
        term = Xterm(SERVER, env)
        self.addCleanup(term.close)
        prompt = term.wait_for_grid(lambda g: g.brightest(1, 1, PROMPT_COLUMNS) is not None)
        self.assertTrue(prompt and prompt.found, "no prompt on the xterm screen")
        term.type("10")
        term.enter()
        grid = term.wait_for_grid(lambda g: all(g.brightest(r, 40) for r in range(1, 7))
                                  and g.brightest(8, 1, PROMPT_COLUMNS) is not None)
        self.assertTrue(grid and grid.found, "the table did not appear")
        path = os.path.join(ARTEFACTS, f"xterm-{mode}.png")
        grid.picture.save_png(path)
        lines = {r: grid.brightest(r, 40) for r in range(1, 7)}
        figures = {
            "grey": [lines[r] for r in lines if r not in HIGHLIGHTED] + [grid.brightest(8, 1, PROMPT_COLUMNS)],
            "bright": [lines[r] for r in HIGHLIGHTED],
            "background": grid.background(),
            "empty row": grid.brightest(7),
        }
        FIGURES.append((mode, figures, path))
        term.type("0")
        term.enter(last=True)
        self.assertEqual(term.exit_code(), 0)
        return figures

    def check_pc_colours(self, mode, env):
        figures = self.measure(mode, env)
        for rgb in figures["grey"]:
            self.assertTrue(near(rgb, GREY), f"{mode}: a light-grey line's brightest pixel is {hex_colour(rgb)}")
        for rgb in figures["bright"]:
            self.assertTrue(near(rgb, WHITE), f"{mode}: a highlighted line's brightest pixel is {hex_colour(rgb)}")
        self.assertEqual(figures["background"], BLACK, f"{mode}: background")
        self.assertIsNone(figures["empty row"], f"{mode}: the empty row holds a glyph pixel")

    def test_256_colours_from_terminfo(self):
        self.check_pc_colours("256", {})

    def test_true_colour_from_colorterm(self):
        self.check_pc_colours("truecolor", {"COLORTERM": "truecolor"})

    def test_16_colours_as_the_theme_shows_them(self):
        # The theme decides these: only measured, for comparison.
        figures = self.measure("16", {"XTALDIV_COLORS": "16"})
        self.assertEqual(figures["background"], BLACK)


def report(_result):
    for mode, figures, path in sorted(FIGURES):
        print(f"xterm, colour mode {mode}: grey lines {' '.join(sorted({hex_colour(c) for c in figures['grey']}))}, "
              f"highlighted {' '.join(sorted({hex_colour(c) for c in figures['bright']}))}, "
              f"background {hex_colour(figures['background'])}; screenshot {path}")


def main():
    global BIN, ARTEFACTS, SERVER
    args, rest = parse_args()
    BIN = os.path.abspath(args.bin)
    ARTEFACTS = os.path.join(os.path.dirname(BIN), "xterm-screens")
    os.makedirs(ARTEFACTS, exist_ok=True)
    for tool in ("xdotool", "import"):
        if shutil.which(tool) is None:
            print(f"{tool} is missing (install xdotool and imagemagick)")
            return 1
    try:
        SERVER = Xvfb()
    except CannotStart as e:
        print(f"skipped: {e}")
        return SKIPPED
    try:
        try:
            probe = Xterm(SERVER, {"XTALDIV_COLORS": "16"})
        except CannotStart as e:
            print(f"skipped: {e}")
            return SKIPPED
        probe.close()
        return run_suite("xterm", rest, after=report)
    finally:
        SERVER.stop()


if __name__ == "__main__":
    sys.exit(main())
