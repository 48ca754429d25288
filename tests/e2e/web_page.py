#!/usr/bin/env python3
"""The web page (build-web/xtaldiv.html) in headless Chromium, opened from
file://: the worked examples and sessions of the conformance data typed key
by key, the rows compared with the transcripts of the native program for the
same keys; the colours by computed style; Backspace, Esc and Left; a break
during the long table; a paste; the end and running again; the keyboard
alone; text only as text; 40 columns in a narrow window; the options from the
query string; no console error and no network request in any case.
Needs Debian's chromium, chromium-driver and python3-selenium (exit code 77
when they are missing). --screenshot saves the page after the first worked
example (the README's picture)."""
import argparse
import os
import re
import shutil
import sys
import tempfile
import unittest
from urllib.parse import quote

try:
    from selenium import webdriver
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_runner import run_suite  # noqa: E402

ARGS = None
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# The PC's palette, as the page must show it.
PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
           (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
           (255, 85, 255), (255, 255, 85), (255, 255, 255)]

# A pipe's bytes as the keys typed for them (longest first); a byte below
# 0x20 not listed is Ctrl with its letter. TAB moves the focus in a page, so
# a session with one is not typed.
SEQUENCES = [
    (b"\x1b[1;5D", Keys.CONTROL + Keys.LEFT + Keys.NULL),
    (b"\x1b[A", Keys.UP), (b"\x1b[B", Keys.DOWN), (b"\x1b[C", Keys.RIGHT), (b"\x1b[D", Keys.LEFT),
    (b"\x1bOD", Keys.LEFT), (b"\x1b[H", Keys.HOME), (b"\x1b[F", Keys.END),
    (b"\x1bOP", Keys.F1), (b"\x1bOQ", Keys.F2), (b"\x1bOR", Keys.F3), (b"\x1bOS", Keys.F4),
    (b"\x1b[2~", Keys.INSERT), (b"\x1b[3~", Keys.DELETE), (b"\x1b[5~", Keys.PAGE_UP), (b"\x1b[6~", Keys.PAGE_DOWN),
    (b"\r\n", Keys.ENTER), (b"\r", Keys.ENTER), (b"\n", Keys.ENTER),
    (b"\x7f", Keys.BACKSPACE), (b"\x08", Keys.BACKSPACE),
] if webdriver else []


def typed_keys(data):
    """The pipe's bytes as chunks of keys, each ending with an Enter (the
    last maybe not); None when a byte has no key of its own in a page."""
    chunks, keys, i = [], "", 0
    text_end = len(data)
    while i < text_end:
        for seq, key in SEQUENCES:
            if data.startswith(seq, i):
                keys += key
                i += len(seq)
                if key == Keys.ENTER:
                    chunks.append(keys)
                    keys = ""
                break
        else:
            b = data[i]
            if b == 0x1b:
                if i + 1 < text_end and data[i + 1] in b"[O":
                    return None  # a sequence without a key here
                keys += Keys.ESCAPE
                i += 1
            elif b < 0x20:
                if b == 0x09 or b == 0:
                    return None
                keys += Keys.CONTROL + chr(0x60 + b) + Keys.NULL
                i += 1
            else:
                length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                try:
                    keys += data[i:i + length].decode("utf-8")
                except UnicodeDecodeError:
                    return None
                i += length
    if keys:
        chunks.append(keys)
    return chunks


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def line_pattern(line):
    return re.compile(b"[1-9][0-9]*".join(re.escape(p) for p in line.split(b"<POS>")) + b"\\Z")


class Page(unittest.TestCase):
    driver = None

    @classmethod
    def setUpClass(cls):
        options = Options()
        options.binary_location = CHROMIUM
        for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--window-size=1100,900", f"--user-data-dir={ARGS.profile}"):
            options.add_argument(a)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        cls.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        cls.driver.execute_cdp_cmd("Network.enable", {})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    # --- helpers

    def open(self, query="", width=1100):
        d = self.driver
        d.set_window_size(width, 900)
        d.get_log("performance")  # what came before this page
        d.get("file://" + quote(os.path.abspath(ARGS.page)) + (("?" + query) if query else ""))
        self.wait_state("waiting")
        self.assertEqual(self.js("return document.activeElement.id"), "screen")

    def tearDown(self):
        d = self.driver
        errors = [e["message"] for e in d.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]
        self.assertEqual(errors, [], "console errors")
        resources = self.js("return performance.getEntriesByType('resource').map(e => e.name)")
        self.assertEqual(resources, [], "resources fetched")
        requests = []
        for entry in d.get_log("performance"):
            message = entry["message"]
            if '"Network.requestWillBeSent"' in message:
                url = re.search(r'"url":"([^"]*)"', message)
                if url and not url.group(1).startswith(("file://", "chrome://")):
                    requests.append(url.group(1)[:80])
        self.assertEqual(requests, [], "network requests")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def state(self):
        return self.js("return document.getElementById('screen').dataset.state")

    def wait_state(self, state, timeout=60):
        WebDriverWait(self.driver, timeout, poll_frequency=0.02).until(lambda d: self.state() == state)

    def rows(self):
        return self.js("return Array.from(document.getElementById('screen').children, r => r.textContent)")

    def screen(self):
        return self.driver.find_element("id", "screen")

    def type_chunks(self, chunks):
        """Types each chunk, waiting after an Enter until the program waits
        for keys again or has ended; returns False when it ended early."""
        for chunk in chunks:
            if self.state() == "ended":
                return False
            self.screen().send_keys(chunk)
            if chunk.endswith(Keys.ENTER):
                WebDriverWait(self.driver, 120, poll_frequency=0.02).until(
                    lambda d: self.state() in ("waiting", "ended"))
        return self.state() != "ended"

    def break_key(self):
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.PAUSE).key_up(Keys.CONTROL).perform()

    def assert_transcript(self, expected):
        """The page's rows, trailing blanks removed, are the transcript's
        lines; rows after them are empty."""
        want = expected.split(b"\n")[:-1]
        got = [r.rstrip(" ").encode() for r in self.rows()]
        for i, line in enumerate(want):
            self.assertLess(i, len(got), f"row {i + 1} missing")
            self.assertTrue(line_pattern(line).match(got[i]), f"row {i + 1}: want {line!r}, got {got[i]!r}")
        self.assertEqual([r for r in got[len(want):] if r], [], "rows after the transcript")

    def session(self, path, query=""):
        """The keys of a conformance session typed into the page; the end of
        the pipe's input is Enter for an unfinished entry, then the break key."""
        data = read_bytes(path + ".keys")
        chunks = typed_keys(data)
        if chunks is None:
            return False
        self.open(query)
        if self.type_chunks(chunks):
            if chunks and not chunks[-1].endswith(Keys.ENTER) and self.typed_entry():
                self.type_chunks([Keys.ENTER])
            if self.state() != "ended":
                self.wait_state("waiting")
                self.break_key()
                self.wait_state("ended")
        self.assert_transcript(read_bytes(path + ".expected"))
        return True

    def typed_entry(self):
        """True when the row with the cursor holds more than the prompt."""
        return self.js("""const c = document.querySelector('#screen .cursor');
            return !!c && c.parentNode.textContent.replace(/ +$/, '') !== 'Crystal frequency  (MHz)';""")

    # --- the cases

    def test_worked_examples(self):
        for keys, name in ((["10" + Keys.ENTER, "0.15" + Keys.ENTER, "0.1" + Keys.ENTER], "worked"),
                           (["1" + Keys.ENTER, "0" + Keys.ENTER], "example")):
            with self.subTest(name):
                self.open()
                self.type_chunks(keys)
                self.wait_state("ended")
                if name == "worked":
                    self.assert_transcript(
                        "Crystal frequency  (MHz)   10          ÷   71 ÷ 2    =    70.42254 kHz\n"
                        "                                       ÷   70 ÷ 2    =    71.42857 kHz\n"
                        "                                       ÷   69 ÷ 2    =    72.46377 kHz\n"
                        "                                       ÷   68 ÷ 2    =    73.52941 kHz\n"
                        "                                       ÷   67 ÷ 2    =    74.62686 kHz\n"
                        "                                       ÷   66 ÷ 2    =    75.75758 kHz\n"
                        "\n"
                        "Crystal frequency  (MHz)   0.15        ÷    1 ÷ 2    =    75.00000 kHz\n"
                        "\n"
                        "Error 11 at pgm-ctr: <POS>\n".encode())
                    if ARGS.screenshot:
                        self.driver.save_screenshot(ARGS.screenshot)
                else:
                    self.assert_transcript("Crystal frequency  (MHz)   1           ÷    7 ÷ 2    =    71.42857 kHz\n"
                                           "\n"
                                           "Crystal frequency  (MHz)   0\n".encode())

    def test_sessions(self):
        base = os.path.join(ARGS.data, "conformance")
        typed = 0
        for kind, names in (("crystal", ["0001", "0005", "0009", "0010", "0016", "0022", "0023", "0040"]),
                            ("editor", [f"{n:04d}" for n in range(1, 21)])):
            for name in names:
                path = os.path.join(base, kind, f"{kind}_{name}")
                with self.subTest(path=path):
                    typed += self.session(path, "87=N" if name.endswith(("1", "5")) else "")
        self.assertGreater(typed, 10, "sessions that could be typed")

    def test_colours_by_computed_style(self):
        self.open()
        self.type_chunks(["10" + Keys.ENTER])
        colours = self.js("""
            const rgb = s => getComputedStyle(s).color;
            return Array.from(document.querySelectorAll('#screen .row'))
                .filter(r => r.textContent.includes('kHz')).map(r => {
                    const n = r.querySelector('span');
                    return [r.textContent.trim().split(/ +/).slice(-2, -1)[0], getComputedStyle(n || r).color];
                });""")
        for frequency, colour in colours:
            bright = 71.6 < float(frequency) < 74.4
            self.assertEqual(colour, "rgb(255, 255, 255)" if bright else "rgb(170, 170, 170)", frequency)
        self.assertEqual(len(colours), 6)
        screen_style = self.js("const s = getComputedStyle(document.getElementById('screen'));"
                               "return [s.color, s.backgroundColor, s.fontFamily]")
        self.assertEqual(screen_style[:2], ["rgb(170, 170, 170)", "rgb(0, 0, 0)"])
        self.assertIn("monospace", screen_style[2])
        shown = self.js("""return Array.from({length: 16}, (_, i) => {
            const s = document.createElement('span');
            s.className = 'f' + i + ' b' + (i & 7);
            document.getElementById('screen').appendChild(s);
            const c = getComputedStyle(s);
            const r = [c.color, c.backgroundColor];
            s.remove();
            return r; });""")
        for i, (fg, bg) in enumerate(shown):
            self.assertEqual(fg, "rgb(%d, %d, %d)" % PALETTE[i], f"colour {i}")
            self.assertEqual(bg, "rgb(%d, %d, %d)" % PALETTE[i & 7], f"background {i & 7}")

    def test_editing_keys(self):
        cases = [("12" + Keys.BACKSPACE + "3", "13"), ("45" + Keys.ESCAPE + "6", "6"),
                 ("78" + Keys.LEFT + "9", "79"), ("5" + Keys.UP + "1", "5 1"),
                 ("4" + Keys.CONTROL + "c" + Keys.NULL, "4\u2665")]  # Ctrl+C: code 3, shown as its glyph
        self.open()
        # The PC's cursor after the prompt, then after what is typed.
        self.assertEqual(self.js("""const c = document.querySelector('#screen .cursor');
            return [c.parentNode === document.querySelector('#screen .row'), c.style.left,
                    getComputedStyle(c).animationName]"""), [True, "27ch", "cursor-blink"])
        for keys, entry in cases:
            with self.subTest(entry=entry):
                self.screen().send_keys(keys)
                WebDriverWait(self.driver, 30, 0.02).until(
                    lambda d: any(r.rstrip().endswith("(MHz)   " + entry) for r in self.rows()))
                self.assertEqual(self.js("return document.querySelector('#screen .cursor').style.left"),
                                 f"{27 + len(entry)}ch")
                self.screen().send_keys(Keys.ESCAPE)

    def test_break_during_the_long_table(self):
        for how in ("Pause", "Cancel", "button"):
            with self.subTest(how=how):
                self.open()
                # The table takes a few milliseconds, often less than one of
                # the program's time slices: on a processor slowed down 50
                # times it takes many, and the break is given from inside the
                # page as soon as the first slice's rows are there.
                self.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 50})
                self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setCPUThrottlingRate", {"rate": 1})
                self.js("""const screen = document.getElementById('screen');
                    const how = arguments[0];
                    const watch = new MutationObserver(() => {
                        if (screen.childElementCount <= 25) return;
                        watch.disconnect();
                        window.stateDuringTable = screen.dataset.state;
                        window.rowsAtBreak = screen.childElementCount;
                        if (how !== 'button') {
                            document.dispatchEvent(new KeyboardEvent('keydown',
                                {key: how, code: 'Pause', ctrlKey: true, bubbles: true, cancelable: true}));
                        } else {
                            document.getElementById('break').click();
                        }
                    });
                    watch.observe(screen, {childList: true});""", how)
                self.screen().send_keys("4692.16" + Keys.ENTER)
                self.wait_state("ended")
                rows = self.js("return document.getElementById('screen').childElementCount")
                self.assertLess(rows, 1238, f"the table ran to its end ({how}, break at {self.js('return window.rowsAtBreak')})")
                self.assertEqual(self.js("return window.stateDuringTable"), "running")
                self.assertIn("ended", self.driver.find_element("id", "end-text").text)
                self.assertNotIn("Error", "".join(self.rows()))

    def test_paste_is_typed_as_a_pipe(self):
        self.open()
        self.js("""const t = new DataTransfer(); t.setData('text/plain', arguments[0]);
                   document.getElementById('screen').dispatchEvent(
                       new ClipboardEvent('paste', {clipboardData: t, bubbles: true}));""", "1\r\n2x\x7f\r0\n")
        self.wait_state("ended")
        # CR LF is one Enter (a second would end the program), DEL erases.
        prompts = [r.rstrip()[:30] for r in self.rows() if r.startswith("Crystal")]
        self.assertEqual(prompts, ["Crystal frequency  (MHz)   1  ", "Crystal frequency  (MHz)   2  ",
                                   "Crystal frequency  (MHz)   0"])

    def test_end_and_running_again(self):
        self.open()
        for again in (lambda: self.screen().send_keys(Keys.ENTER),
                      lambda: self.driver.find_element("id", "again").click()):
            self.type_chunks(["0" + Keys.ENTER])
            self.wait_state("ended")
            self.assertIn("Enter", self.driver.find_element("id", "end-text").text)
            self.assertTrue(self.driver.find_element("id", "again").is_displayed())
            self.assertEqual([r.rstrip() for r in self.rows() if r.strip()], ["Crystal frequency  (MHz)   0"])
            again()
            self.wait_state("waiting")
            self.assertEqual(self.js("return document.activeElement.id"), "screen")
            self.assertEqual([r.rstrip() for r in self.rows() if r.strip()], ["Crystal frequency  (MHz)"])

    def test_keyboard_alone_and_text_as_text(self):
        self.open()
        self.screen().send_keys("<b>&amp;" + Keys.ENTER)
        self.wait_state("ended")
        self.assertIsNone(self.js("return document.querySelector('#screen b')"))
        self.assertIn("Crystal frequency  (MHz)   <b>&amp;", self.rows()[0])
        # Enter runs again; Tab reaches the Break button, Enter on it breaks.
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait_state("waiting")
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertEqual(self.js("return document.activeElement.id"), "break")
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait_state("ended")
        self.assertEqual(self.js("return document.getElementById('screen').getAttribute('role')"), "log")

    def test_text_can_be_selected_and_found(self):
        self.open()
        self.type_chunks(["10" + Keys.ENTER])
        selected = self.js("""const row = document.querySelector('#screen .row');
            const range = document.createRange(); range.selectNodeContents(row);
            const s = getSelection(); s.removeAllRanges(); s.addRange(range);
            return [s.toString(), getComputedStyle(row).userSelect, window.find('75.75758 kHz')];""")
        self.assertTrue(selected[0].startswith("Crystal frequency  (MHz)   10"))
        self.assertNotEqual(selected[1], "none")
        self.assertTrue(selected[2])

    def test_narrow_window_has_40_columns(self):
        for width, columns in ((1100, "80ch"), (420, "40ch")):
            with self.subTest(width=width):
                self.open(width=width)
                self.assertEqual(self.js("return document.getElementById('screen').style.width"), columns)
                self.type_chunks(["10" + Keys.ENTER])
                rows = [r.rstrip() for r in self.rows() if r.strip()]
                if columns == "40ch":
                    self.assertTrue(all(len(r) <= 40 for r in rows), rows)
                    self.assertTrue(any(r.endswith("kHz") for r in rows))

    def test_options_from_the_query_string(self):
        for query in ("87=N", "87=Y&VGA=N", "87%20n&HERC=Y&&101KEY=F"):
            with self.subTest(query=query):
                self.open(query)
                self.type_chunks(["1" + Keys.ENTER, "0" + Keys.ENTER])
                self.wait_state("ended")
                self.assertEqual([r.rstrip() for r in self.rows() if r.strip()][0],
                                 "Crystal frequency  (MHz)   1           ÷    7 ÷ 2    =    71.42857 kHz")


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--screenshot")
    ap.add_argument("--profile", default="")
    ARGS, rest = ap.parse_known_args()
    if webdriver is None or not (shutil.which(CHROMIUM) and shutil.which(CHROMEDRIVER)):
        print("web page test: chromium, chromium-driver or python3-selenium missing")
        return 77
    with tempfile.TemporaryDirectory(prefix="xtaldiv-chromium-") as profile:
        ARGS.profile = ARGS.profile or profile
        return run_suite("web page", rest)


if __name__ == "__main__":
    sys.exit(main())
