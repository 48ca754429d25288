#!/usr/bin/env python3
"""Conformance samples through the conformance tool: every request of the
real/, arith/ and using/ folders is answered with 87=Y and with 87=N, and each
answer must be one of the accepted answers on the same line of KIND.accept
(alternatives separated by " | ", a lone "?" allows anything).
Prints a summary per kind and path, the first mismatches, and
"N passed, N failed"; exits non-zero on any mismatch.
"""
import argparse
import os
import shlex
import subprocess
import sys
from collections import Counter

KINDS = ("real", "arith", "using")
SHOWN_MISMATCHES = 10


def accepted(answer: str, accept: str) -> bool:
    return accept == "?" or answer in accept.split(" | ")


def read_lines(path: str) -> "list[bytes]":
    with open(path, "rb") as f:
        return f.read().split(b"\n")[:-1] if os.path.getsize(path) else []


def run_tool(tool: "list[str]", requests: "list[bytes]", option: str) -> "list[bytes]":
    env = {k: v for k, v in os.environ.items() if k != "87"}
    env["87"] = option
    try:
        run = subprocess.run(tool, input=b"".join(r + b"\n" for r in requests),
                             capture_output=True, env=env, timeout=600)
    except (OSError, subprocess.TimeoutExpired) as error:
        print(f"  cannot run {tool}: {error}")
        return []
    if run.returncode != 0:
        print(f"  tool exited with {run.returncode}: {run.stderr.decode(errors='replace')[-400:]}")
    return run.stdout.split(b"\n")[:-1] if run.stdout else []


# The tool's own protocol: escapes, unknown requests, a fresh arithmetic
# after a fault, and one flushed answer per request.
PROTOCOL_CASES = [
    (b"real \\x31\\x35", "4002f000000000000000 2"),
    (b"real 1\\\\5", "3fff8000000000000000 1"),
    (b"real \\x2", "00000000000000000000 0"),
    (b"real ", "00000000000000000000 0"),
    (b"real", "00000000000000000000 0"),
    (b"real 1E-4933", "fault 6 7"),
    (b"single 407f8000000000000000", "fault 6"),
    (b"real 1E39", "4080bc143fa4e250eb31 4"),
    (b"int16 3fff8000000000000000", "1"),
    (b"scale 3fff8000000000000000 8193", "unknown request"),
    (b"scale 3fff8000000000000000", "unknown request"),
    (b"single 3fff", "unknown request"),
    (b"using #.#\t3fffc000000000000000\tzz", "unknown request"),
    (b"Real 1", "unknown request"),
    (b"", "unknown request"),
]


def protocol_failures(tool: "list[str]", option: str) -> "list[str]":
    env = {k: v for k, v in os.environ.items() if k != "87"}
    env["87"] = option
    failures = []
    try:
        proc = subprocess.Popen(tool, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
    except OSError as error:
        return [f"cannot run {tool}: {error}"]
    with proc:
        for request, want in PROTOCOL_CASES:
            # One request at a time: the answer must come before the next request is sent.
            proc.stdin.write(request + b"\n")
            proc.stdin.flush()
            got = proc.stdout.readline().rstrip(b"\n").decode("latin-1")
            if got != want:
                failures.append(f"{request!r}: answer {got!r}, expected {want!r}")
        proc.stdin.close()
        if proc.stdout.read():
            failures.append("output after the last answer")
    return failures


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin")
    ap.add_argument("--conform", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--emulator", default="", help="runs the binaries of a cross build, e.g. wine")
    args = ap.parse_args()
    emulator = shlex.split(args.emulator)

    passed = failed = 0
    mismatches = []
    for kind in KINDS:
        folder = os.path.join(args.data, "conformance", kind)
        requests = read_lines(os.path.join(folder, kind + ".requests"))
        accepts = read_lines(os.path.join(folder, kind + ".accept"))
        if len(requests) != len(accepts):
            print(f"{kind}: {len(requests)} requests but {len(accepts)} accepted answers")
            failed += 1
            continue
        for option in ("Y", "N"):
            answers = run_tool(emulator + [args.conform], requests, option)
            good = Counter()
            bad = Counter()
            for i, (request, accept) in enumerate(zip(requests, accepts)):
                word = request.split(b" ", 1)[0].decode(errors="replace")
                answer = answers[i].decode("latin-1") if i < len(answers) else "(no answer)"
                if accepted(answer, accept.decode("latin-1")):
                    good[word] += 1
                else:
                    bad[word] += 1
                    mismatches.append((kind, option, i + 1, request.decode("latin-1"),
                                       answer, accept.decode("latin-1")))
            for word in sorted(set(good) | set(bad)):
                print(f"{kind:5} 87={option} {word:6} {good[word]:5} passed {bad[word]:5} failed")
            passed += sum(good.values())
            failed += sum(bad.values())

    for option in ("Y", "N"):
        failures = protocol_failures(emulator + [args.conform], option)
        print(f"tool  87={option} protocol {len(PROTOCOL_CASES) - len(failures):3} passed {len(failures):5} failed")
        for failure in failures[:SHOWN_MISMATCHES]:
            print(f"MISMATCH tool 87={option} {failure}")
        failed += len(failures)
        passed += len(PROTOCOL_CASES) - len(failures)

    for kind, option, line, request, answer, accept in mismatches[:SHOWN_MISMATCHES]:
        print(f"MISMATCH {kind} 87={option} line {line}: {request}\n"
              f"    answer:   {answer}\n    accepted: {accept}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
