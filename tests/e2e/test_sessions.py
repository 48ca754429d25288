#!/usr/bin/env python3
"""Whole sessions through a pipe: every NAME.keys of the crystal/ and editor/
conformance folders is fed to the program's standard input, and standard
output must equal NAME.expected byte for byte (<POS> stands for any positive
program position). Runs each session with 87=Y and with 87=N; exit code 0 always.
A cross build (--emulator) is also run as `yes 10 | xtaldiv | head -1`: once
its reader has gone it ends, exit code 0, nothing on standard error (native
builds check that in test_robustness.py).
"""
import argparse
import os
import re
import shlex
import subprocess
import sys

from e2e_runner import reader_goes_away


def expected_pattern(text: bytes) -> "re.Pattern[bytes]":
    parts = text.split(b"<POS>")
    return re.compile(b"[1-9][0-9]*".join(re.escape(p) for p in parts) + b"\\Z", re.S)


def reader_gone_failure(command: "list[str]") -> str:
    """What is wrong when the reader of endless output goes away, or ""."""
    first, code, err = reader_goes_away(command, timeout=30)
    if code is None:
        return "ran on after its reader went away"
    if not first.startswith(b"Crystal frequency  (MHz)   10"):
        return f"first line {first!r}"
    return f"exit {code}, stderr {err!r}" if code != 0 or err else ""


# The exit codes the program itself gives; wine under load now and then
# fails to start a program (exit 1, nothing written) or hangs before it runs.
PROGRAM_EXIT_CODES = (0, 2, 70, 74)


def run_session(command: "list[str]", keys: bytes, env: dict, emulated: bool):
    """One session; under an emulator, a run that never reached the program
    (no output, an exit code the program never gives, or a hang) is tried
    again, twice at most. Returns the CompletedProcess, or None on a hang."""
    tries = 3 if emulated else 1
    for attempt in range(tries):
        try:
            run = subprocess.run(command, input=keys, capture_output=True, env=env, timeout=30 if emulated else 60)
        except subprocess.TimeoutExpired:
            run = None
        reached = run is not None and (run.stdout or run.returncode in PROGRAM_EXIT_CODES)
        if reached or attempt == tries - 1:
            return run
        print(f"note: the emulator did not start the program ({'hang' if run is None else f'exit {run.returncode}'}); again")
    return None


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--conform")
    ap.add_argument("--data", required=True)
    ap.add_argument("--emulator", default="", help="runs the binaries of a cross build, e.g. wine")
    args = ap.parse_args()
    emulator = shlex.split(args.emulator)

    passed = failed = 0
    shown = 0
    base = os.path.join(args.data, "conformance")
    for kind in ("crystal", "editor"):
        folder = os.path.join(base, kind)
        names = sorted(f[:-5] for f in os.listdir(folder) if f.endswith(".keys"))
        for name in names:
            keys = open(os.path.join(folder, name + ".keys"), "rb").read()
            want = open(os.path.join(folder, name + ".expected"), "rb").read()
            pattern = expected_pattern(want)
            for option in ("Y", "N"):
                env = {k: v for k, v in os.environ.items() if k != "87"}
                env["87"] = option
                run = run_session(emulator + [args.bin], keys, env, bool(emulator))
                if run is None:
                    ok, got, why = False, b"", "timeout"
                else:
                    ok = run.returncode == 0 and pattern.match(run.stdout) is not None and run.stderr == b""
                    got = run.stdout
                    why = f"exit {run.returncode}" if run.returncode else ""
                if ok:
                    passed += 1
                else:
                    failed += 1
                    if shown < 5:
                        shown += 1
                        print(f"FAIL {kind}/{name} 87={option} {why}")
                        gl, wl = got.split(b"\n"), want.split(b"\n")
                        for i in range(max(len(gl), len(wl))):
                            g = gl[i] if i < len(gl) else b"<none>"
                            w = wl[i] if i < len(wl) else b"<none>"
                            if g != w and not re.fullmatch(expected_pattern(w).pattern[:-2], g):
                                print(f"  line {i + 1}\n    want {w!r}\n    got  {g!r}")
                                break
    if emulator:
        why = reader_gone_failure(emulator + [args.bin])
        if why:
            failed += 1
            print(f"FAIL reader gone: {why}")
        else:
            passed += 1
    print(f"sessions: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
