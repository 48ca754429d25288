#!/usr/bin/env python3
"""The web page's long table in headless Chromium, side by side in one run:
from Enter to the last row of the 1,236-line table (4692.16) against the same
browser inserting that table's transcript as plain rows into a page (the
floor of showing it at all); goal: at most twice the floor. Both end when the
rows are laid out (a forced layout) and when the next frame has been drawn.
Also the script's time while the program waits for a key (goal: none), and
the time from a break typed 5 to 35 ms after Enter (while the table is
being made) to the end of the run (goal: under 100 ms).

Usage: /usr/bin/python3 bench/web_page.py [--page build-web/xtaldiv.html]
       [--node-program build-web/xtaldiv.js] [--runs 9]
Needs chromium, chromium-driver, python3-selenium and node (the transcript
comes from xtaldiv.js)."""
import argparse
import os
import statistics
import subprocess
import tempfile
import time
from urllib.parse import quote

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

FREQUENCY = "4692.16"

# Enter typed as the page's keydown; resolves with the times (ms) from it to
# the rows laid out and to the next frame, once the program waits again.
TABLE = """
const done = arguments[arguments.length - 1];
const screen = document.getElementById('screen');
let start = 0;
const watch = new MutationObserver(() => {
    if (screen.dataset.state !== 'waiting') return;
    watch.disconnect();
    screen.lastElementChild.getBoundingClientRect();
    const laid = performance.now() - start;
    requestAnimationFrame(() => setTimeout(() => done([laid, performance.now() - start, screen.childElementCount])));
});
watch.observe(screen, {attributes: true, attributeFilter: ['data-state']});
start = performance.now();
document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true, cancelable: true}));
"""

# The floor: the transcript's lines as plain rows in a monospace block.
FLOOR = """
const done = arguments[arguments.length - 1];
const lines = arguments[0];
document.body.textContent = '';
const box = document.createElement('div');
box.style.cssText = 'font: 20px monospace; white-space: pre; height: 31.25em; overflow-y: auto; width: 80ch';
document.body.appendChild(box);
const start = performance.now();
for (const line of lines) {
    const row = document.createElement('div');
    row.textContent = line;
    box.appendChild(row);
}
box.scrollTop = box.scrollHeight;
box.lastElementChild.getBoundingClientRect();
const laid = performance.now() - start;
requestAnimationFrame(() => setTimeout(() => done([laid, performance.now() - start, box.childElementCount])));
"""

# A break typed `delay` ms after Enter (a timer: it fires as soon as the
# page is free); resolves with the time (ms) from when it was due to the end
# of the run, and the rows then (fewer than 1,238: it came during the table).
BREAK = """
const done = arguments[arguments.length - 1];
const delay = arguments[0];
const screen = document.getElementById('screen');
const due = performance.now() + delay;
const watch = new MutationObserver(() => {
    if (screen.dataset.state !== 'ended') return;
    watch.disconnect();
    done([performance.now() - due, screen.childElementCount]);
});
watch.observe(screen, {attributes: true, attributeFilter: ['data-state']});
setTimeout(() => document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Pause', ctrlKey: true, bubbles: true})),
           delay);
document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true, cancelable: true}));
"""


def metrics(driver):
    return {m["name"]: m["value"] for m in driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]}


def idle_work(driver):
    """The page's script and task time (ms) over 2 s, after it settled."""
    time.sleep(0.5)
    driver.execute_cdp_cmd("Performance.enable", {})
    before = metrics(driver)
    time.sleep(2)
    after = metrics(driver)
    return {k: (after[k] - before[k]) * 1000 for k in ("ScriptDuration", "TaskDuration")}


def type_frequency(driver):
    for c in FREQUENCY:
        driver.execute_script("document.dispatchEvent(new KeyboardEvent('keydown', {key: arguments[0]}))", c)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", default="build-web/xtaldiv.html")
    ap.add_argument("--node-program", default="build-web/xtaldiv.js")
    ap.add_argument("--runs", type=int, default=9)
    args = ap.parse_args()
    transcript = subprocess.run(["node", args.node_program], input=(FREQUENCY + "\n").encode(),
                                capture_output=True, check=True).stdout.decode().split("\n")[:-1]

    with tempfile.TemporaryDirectory(prefix="xtaldiv-bench-") as profile:
        options = Options()
        options.binary_location = "/usr/bin/chromium"
        for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1100,900",
                  f"--user-data-dir={profile}"):
            options.add_argument(a)
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        driver.set_script_timeout(60)
        url = "file://" + quote(os.path.abspath(args.page))
        page, floor, breaks = [], [], []
        try:
            for _ in range(args.runs):
                driver.get(url)
                WebDriverWait(driver, 30, 0.01).until(
                    lambda d: d.execute_script("return document.getElementById('screen').dataset.state") == "waiting")
                type_frequency(driver)
                page.append(driver.execute_async_script(TABLE))
                driver.get("about:blank")
                floor.append(driver.execute_async_script(FLOOR, transcript))
                driver.get(url)
                WebDriverWait(driver, 30, 0.01).until(
                    lambda d: d.execute_script("return document.getElementById('screen').dataset.state") == "waiting")
                type_frequency(driver)
                breaks.append(driver.execute_async_script(BREAK, 5 + 10 * (len(breaks) % 4)))
            # Waiting for a key: the script's and the page's work over 2 s.
            driver.get(url)
            WebDriverWait(driver, 30, 0.01).until(
                lambda d: d.execute_script("return document.getElementById('screen').dataset.state") == "waiting")
            idle = idle_work(driver)
            driver.get("about:blank")
            blank = idle_work(driver)
        finally:
            driver.quit()

    def median(runs, i):
        return statistics.median(r[i] for r in runs)

    print(f"4692.16 table, {args.runs} runs each, medians (ms)")
    print(f"  page: Enter to last row laid out {median(page, 0):7.1f}   to next frame {median(page, 1):7.1f}"
          f"   ({page[0][2]} rows)")
    print(f"  floor: {len(transcript)} plain rows laid out {median(floor, 0):7.1f}   to next frame"
          f" {median(floor, 1):7.1f}")
    print(f"  ratio: laid out {median(page, 0) / median(floor, 0):.2f}x   to next frame"
          f" {median(page, 1) / median(floor, 1):.2f}x   (goal <= 2x)")
    print(f"  waiting for a key, 2 s: script {idle['ScriptDuration']:.1f} ms, all the page's tasks"
          f" {idle['TaskDuration']:.1f} ms (about:blank {blank['TaskDuration']:.1f} ms)")
    during = [b for b in breaks if b[1] < len(transcript)]
    print(f"  break typed 5 to 35 ms after Enter, to the end of the run: median {median(breaks, 0):.1f} ms,"
          f" worst {max(b[0] for b in breaks):.1f} ms (goal < 100 ms); {len(during)} of {len(breaks)} during the table")


if __name__ == "__main__":
    main()
