#!/usr/bin/env python3
"""Robustness of the real binary: bad input through a pipe and on a
pseudo-terminal, dumb terminals, a reader that goes away, memcheck.

Bad input through a pipe (1 MB of random bytes, lines of random keys, 1 MB
without a line end, runs of ESC, escape sequences cut short anywhere,
NUL bytes, invalid UTF-8, an endless CSI parameter): exit code 0, nothing on
stderr, no hang, peak RSS of the program under a bound (printed), no entry
longer than 255 characters in the transcript, the same transcript with 87=Y
and 87=N, and, where a bad input must act like a plain one (every cut-short
sequence is one key with character code 0), the same transcript as that
plain input.

The peak RSS is the program's own: it is started by a small shell and
reaped by this script as a child subreaper, because a child forked from
Python inherits Python's high-water mark through exec.
"""
import ctypes
import os
import random
import re
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import threading
import time
import unittest

import pty_run
from e2e_runner import parse_args, reader_goes_away, run_suite

BIN = None
PROMPT = "Crystal frequency  (MHz)   "
PROMPT_ROW = PROMPT.rstrip()
TABLE_ITEM = re.compile(r"÷ (?:[ 0-9]{4}|%[0-9]{5}) ÷ 2    =    [ 0-9][0-9]\.[0-9]{5} kHz")
RSS_BOUND_KB = 16 * 1024
MB = 1 << 20
OPTIONS = ("87", "CGASNOWCHK", "HERC", "VGA", "101KEY")
FIGURES = []  # (what, peak RSS in KB, seconds), printed at the end


# ---------------------------------------------------------------- pipe runs

class Run:
    def __init__(self, code, out, err, rss_kb, seconds, own_rss):
        self.code, self.out, self.err = code, out, err
        self.rss_kb, self.seconds, self.own_rss = rss_kb, seconds, own_rss

    @property
    def text(self):
        return self.out.decode("utf-8")


def _become_subreaper():
    if not sys.platform.startswith("linux"):
        return False
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        return libc.prctl(36, 1, 0, 0, 0) == 0  # PR_SET_CHILD_SUBREAPER
    except (OSError, AttributeError):
        return False


SUBREAPER = _become_subreaper()


def program_env(option_87, extra=None):
    env = {k: v for k, v in os.environ.items() if k not in OPTIONS}
    env["87"] = option_87
    env.update(extra or {})
    return env


def _feed(fd, data):
    try:
        view = memoryview(data)
        while view:
            n = os.write(fd, view[:65536])
            view = view[n:]
    except BrokenPipeError:
        pass  # the program ended before it had read everything
    finally:
        os.close(fd)


def run_pipe(keys: bytes, option_87="Y", timeout=60.0, env_extra=None):
    """The program with `keys` written into a pipe on its standard input and
    its transcript in a file. Returns a Run with the program's exit code
    (negative: killed by that signal), output, stderr, peak RSS and time."""
    work = tempfile.mkdtemp(prefix="xtaldiv-robust-")
    out_path, err_path, pid_path = (os.path.join(work, n) for n in ("out", "err", "pid"))
    env = program_env(option_87, env_extra)
    read_end, write_end = os.pipe()
    start = time.monotonic()
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        if SUBREAPER:
            # The shell forks the program and ends; the program is then ours to reap.
            launcher = subprocess.Popen(
                ["/bin/sh", "-c", 'exec 5<&0; "$1" <&5 5<&- & echo $! > "$2"', "sh", BIN, pid_path],
                stdin=read_end, stdout=out, stderr=err, env=env)
            launcher.wait()
            with open(pid_path) as f:
                pid = int(f.read())
        else:
            child = subprocess.Popen([BIN], stdin=read_end, stdout=out, stderr=err, env=env)
            pid = child.pid
    os.close(read_end)
    writer = threading.Thread(target=_feed, args=(write_end, keys), daemon=True)
    writer.start()
    deadline = start + timeout
    while True:
        got, status, usage = os.wait4(pid, os.WNOHANG)
        if got:
            break
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            os.wait4(pid, 0)
            raise TimeoutError(f"program did not end within {timeout} s")
        time.sleep(0.002)
    seconds = time.monotonic() - start
    if not SUBREAPER:
        child.returncode = os.waitstatus_to_exitcode(status)
    writer.join(timeout=10)
    rss = usage.ru_maxrss // (1024 if sys.platform == "darwin" else 1)
    with open(out_path, "rb") as out, open(err_path, "rb") as err:
        run = Run(os.waitstatus_to_exitcode(status), out.read(), err.read(), rss, seconds, SUBREAPER)
    shutil.rmtree(work, ignore_errors=True)
    return run


def transcript(keys: bytes, option_87="Y"):
    return subprocess.run([BIN], input=keys, capture_output=True, env=program_env(option_87),
                          timeout=60).stdout.decode("utf-8")


# ------------------------------------------------------- entry length rule

def entry_extents(text):
    """For each prompt in a transcript, how many cells of entry it shows: the
    distance from column 28 of the prompt row to the last non-blank cell that
    can belong to the entry (up to four rows; table items from column 40,
    later prompts and error reports are not the entry's)."""
    rows = text.split("\n")
    extents = []
    for r, row in enumerate(rows):
        if not row.startswith(PROMPT_ROW):
            continue
        cells = []
        for k in range(4):
            if r + k >= len(rows):
                break
            line = rows[r + k]
            if k > 0 and (line.startswith(PROMPT_ROW) or line.startswith("Error ")):
                break
            padded = list(line.ljust(80))
            if TABLE_ITEM.match(line, 39):
                padded[39:] = " " * (len(padded) - 39)
            cells += padded[:80]
        last = max((i for i, c in enumerate(cells) if c != " " and i >= len(PROMPT)), default=len(PROMPT) - 1)
        extents.append(last - len(PROMPT) + 1)
    return extents


# ------------------------------------------------------------- bad inputs

def bytes_in(rng, length, low, high):
    """`length` random bytes from low to high - 1 (not quite uniform: fast)."""
    return rng.randbytes(length).translate(bytes(low + i % (high - low) for i in range(256)))


def no_escape_junk(rng, length):
    """Random bytes that neither end, edit nor cut the line: no CR, LF, BS,
    DEL or ESC, and no 0xE2 (the lead byte of the glyphs for codes 8, 13, 27)."""
    return rng.randbytes(length * 2).translate(None, b"\x0a\x0d\x08\x7f\x1b\xe2")[:length]


def sequence_junk(rng, terminal=False):
    """One escape sequence, whole or cut short by a byte that cannot belong
    to it; never the plain Left arrow, the keypad Enter or an Esc. On a
    `terminal` ESC [ and ESC O cut at once are the Esc key and that
    character, so they are left out there."""
    params = "".join(rng.choice("0123456789;") for _ in range(rng.randrange(0, 6)))
    final = rng.choice("ABCEFHPQRSZ~abcxyz@`")
    cut = bytes([rng.choice([0x01, 0x02, 0x07, 0x0B, 0x0E, 0x1A, 0x1C, 0x1F, 0x80, 0xC3, 0xFF])])
    forms = [
        b"\x1b[" + params.encode() + final.encode(),
        b"\x1b[" + params.encode() + cut,
        b"\x1bO" + rng.choice(b"ABCHFPQRSpqxyjk").to_bytes(1, "big"),
        b"\x1bO" + cut,
        b"\x1b[1;5" + cut,
        b"\x1b[" + cut,
        b"\x1b[[" + rng.choice(b"ABCDEx").to_bytes(1, "big"),
    ]
    if terminal:
        forms = [f for f in forms if len(f) > 3 or f[2:] not in (cut, b"")]
    return rng.choice(forms)


def random_key_lines(seed, size, line_ends=(b"\n", b"\r", b"\r\n"), keep=lambda piece: piece, terminal=False):
    """Lines of "10 " and random keys (bytes, UTF-8, sequences whole or cut,
    NUL), each ended by one of `line_ends`, some far longer than 255 keys;
    every piece of keys goes through `keep`; sequences as a `terminal`
    decodes them without an Esc (sequence_junk). The bytes and the number
    of lines."""
    rng = random.Random(seed)
    out = bytearray()
    lines = 0
    while len(out) < size:
        out += b"10 "
        for _ in range(rng.randrange(0, 40)):
            out += keep(no_escape_junk(rng, rng.randrange(0, 30)) if rng.random() < 0.7 else sequence_junk(rng, terminal))
        out += rng.choice(line_ends)
        lines += 1
    return bytes(out), lines


INVALID_UTF8 = [b"\xc0\x80", b"\xc1\xbf", b"\xe0\x80\x80", b"\xed\xa0\x80", b"\xf5\x80\x80\x80", b"\xfe", b"\xff",
                b"\xf8\x88\x80\x80\x80", b"\x80", b"\xbf", b"\xf4\x90\x80\x80"]
CUT_UTF8 = [b"\xc3", b"\xe2\x82", b"\xf0\x9f\x98"]  # followed by a byte that is no continuation


def invalid_utf8(seed, size):
    """Only malformed UTF-8: every piece decodes to keys with character code 0."""
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        if rng.random() < 0.3:
            out += rng.choice(CUT_UTF8) + rng.choice([b"\xc0\x80", b"\xfe", b"\xff", b"\xf5\x80"])
        else:
            out += rng.choice(INVALID_UTF8)
    return bytes(out)


def zeros_entry(prefix=b"10"):
    """The plain input that keys of character code 0 up to the limit amount to."""
    return prefix + b"\x00" * (255 - len(prefix))


# ------------------------------------------------------------------ tests

class PipeBadInput(unittest.TestCase):
    """Bad input through a pipe."""

    def check(self, name, keys, same_as=None, min_prompts=1, timeout=60.0):
        runs = {}
        for option in ("Y", "N"):
            run = run_pipe(keys, option, timeout=timeout)
            FIGURES.append((f"pipe {name} 87={option}", run.rss_kb, run.seconds))
            with self.subTest(input=name, option_87=option):
                self.assertEqual(run.code, 0, f"exit status {run.code}")
                self.assertEqual(run.err, b"", "stderr")
                if run.own_rss:
                    self.assertLess(run.rss_kb, RSS_BOUND_KB, "peak RSS in KB")
                text = run.text  # valid UTF-8 throughout
                extents = entry_extents(text)
                self.assertGreaterEqual(len(extents), min_prompts, "prompts shown")
                self.assertLessEqual(max(extents), 255, "entry characters after one prompt")
            runs[option] = run
        self.assertEqual(runs["Y"].out, runs["N"].out, f"{name}: 87=Y and 87=N differ")
        if same_as is not None:
            self.assertEqual(runs["Y"].text, transcript(same_as), f"{name}: not the same as the plain input")
        return runs["Y"].text

    def test_random_bytes_1mb(self):
        # Every line of the random bytes is typed in full; before its line
        # end, Esc (ESC DEL: a lone ESC, whatever came before) erases it and
        # "10" is typed, so no line ends the run and the whole megabyte is read.
        pieces = re.split(rb"(\r\n|\r|\n)", random.Random(7001).randbytes(MB))
        keys = b"".join(p if i % 2 else p + b"\x1b\x7f10" for i, p in enumerate(pieces)) + b"\n0\n"
        lines = len(pieces) // 2 + 1
        text = self.check("random bytes 1 MB, every line a cycle", keys, min_prompts=lines + 1, timeout=120)
        self.assertEqual(text.count("÷   71 ÷ 2    =    70.42254 kHz"), lines, "one table of 10 per line")

    def test_random_bytes_1mb_without_line_end(self):
        data = random.Random(7002).randbytes(MB + MB // 64).translate(None, b"\n\r")[:MB]
        self.check("random bytes 1 MB, no CR/LF", data)

    def test_random_keys_in_every_line(self):
        keys, lines = random_key_lines(7003, MB)
        text = self.check("random keys, one line each 10", keys + b"0\n", min_prompts=lines + 1, timeout=120)
        extents = entry_extents(text)
        self.assertEqual(len(extents), lines + 1, "every line was a cycle and the last one ended it")
        self.assertEqual(max(extents), 255, "long lines fill the entry to the limit")
        self.assertEqual(text.count("÷   71 ÷ 2    =    70.42254 kHz"), lines, "one table of 10 per line")

    def test_printable_1mb_without_line_end(self):
        # The first 255 characters are the entry; the end of the input is its Enter.
        rng = random.Random(7004)
        keys = b"10 " + bytes_in(rng, MB - 3, 0x21, 0x7F)
        text = self.check("printable 1 MB, no line end", keys, same_as=keys[:255] + b"\n")
        rows = text.split("\n")
        shown = (rows[0][len(PROMPT):].ljust(53) + rows[1] + rows[2] + rows[3])
        self.assertEqual(shown, keys[:255].decode("ascii"))

    def test_nul_bytes(self):
        self.check("NUL 1 MB", b"\x00" * MB, same_as=b"\x00" * 255 + b"\n")
        self.check("10, NUL 1 MB, 0", b"10" + b"\x00" * MB + b"\n0\n", same_as=zeros_entry() + b"\n0\n")

    def test_invalid_utf8(self):
        body = invalid_utf8(7005, MB)
        self.check("10, invalid UTF-8 1 MB, 0", b"10" + body + b"\n0\n", same_as=zeros_entry() + b"\n0\n")
        high = bytes_in(random.Random(7006), MB, 0x80, 0x100)
        self.check("10, random bytes 80-FF 1 MB, 0", b"10" + high + b"\n0\n")

    def test_escape_runs(self):
        # Every ESC followed by ESC is an Esc key: the entry is erased again and again.
        self.check("12, ESC x 1 MB, 5, 0", b"12" + b"\x1b" * MB + b"5\n0\n", same_as=b"5\n0\n")
        self.check("ESC x 1 MB", b"\x1b" * MB, same_as=b"")

    def test_cut_sequences_repeated(self):
        # Each sequence is cut short by the next ESC and is one key of code 0.
        for piece in (b"\x1b[", b"\x1b[1;", b"\x1b[1;5", b"\x1bO", b"\x1b[?", b"\x1b[ "):
            keys = b"10" + piece * (MB // len(piece)) + b"\n0\n"
            self.check(f"10, {piece!r} repeated 1 MB, 0", keys, same_as=zeros_entry() + b"\n0\n")

    def test_sequence_cut_by_the_end_of_input(self):
        # The end of the input finishes the sequence under way: a lone ESC is
        # the Esc key, anything longer one key of code 0.
        self.check("10 ESC at the end", b"10\x1b", same_as=b"")
        for tail in (b"\x1b[", b"\x1b[1;", b"\x1b[1;5", b"\x1bO", b"\xc3", b"\xe2\x82", b"\xf0\x9f\x98"):
            self.check(f"10 {tail!r} at the end", b"10" + tail, same_as=b"10\x00")

    def test_endless_csi_parameter(self):
        # A sequence longer than the decoder keeps is one key; its remaining
        # parameter bytes are dropped up to the line end.
        self.check("10, CSI with a 1 MB parameter, 0", b"10\x1b[" + b"1" * MB + b"\n0\n", same_as=b"10\x00\n0\n")
        self.check("10, CSI with a 1 MB parameter at the end", b"10\x1b[" + b"1;" * (MB // 2),
                   same_as=b"10\x00")


# ---------------------------------------------------------- terminal runs

def PtyRun(env, **options):
    """The program on a pseudo-terminal of its own (pty_run.PtyRun)."""
    return pty_run.PtyRun(BIN, env, **options)


def terminal_env(term="xterm-256color", option_87="Y"):
    env = program_env(option_87)
    env.pop("TERM", None)
    if term is not None:
        env["TERM"] = term
    return env


def last_index(data: bytes, needle: bytes):
    return data.rfind(needle)


class TerminalBadInput(unittest.TestCase):
    """Bad input typed into a pseudo-terminal; dumb terminals."""

    def session(self, keys_then_end: bytes, name, env=None, timeout=60.0, may_end_early=False):
        run = PtyRun(env or terminal_env())
        self.addCleanup(run.close)
        self.assertTrue(run.read_until(b"(MHz)"), "no prompt")
        typed = run.type(keys_then_end, timeout=timeout)
        self.assertTrue(typed or (may_end_early and run.poll() is not None), "could not type everything")
        code = run.wait(timeout)
        FIGURES.append((f"pty {name}", None, run.seconds))
        self.assertEqual(code, 0)
        self.assertTrue(run.modes_restored(), "terminal modes not restored")
        out = bytes(run.output)
        self.assertGreater(last_index(out, b"\x1b[?25h"), last_index(out, b"\x1b[?25l"), "cursor visible at the end")
        self.assertGreater(last_index(out, b"\x1b[?7h"), last_index(out, b"\x1b[?7l"), "autowrap on at the end")
        return out

    def test_random_keys_in_every_line(self):
        # CR is Enter; no Ctrl+\ (the break key).
        keys, lines = random_key_lines(7101, 64 * 1024, line_ends=[b"\r"],
                                       keep=lambda piece: piece.replace(b"\x1c", b"\x1f"), terminal=True)
        out = self.session(keys + b"0\r", "random keys 64 KB")
        self.assertIn("70.42254".encode(), out)

    def test_random_bytes(self):
        # Every line (CR is Enter here, and so is LF, which is left out) is
        # typed in full, then erased by Esc (ESC DEL) and "10" typed before
        # its CR, so the run goes through all of it. Ctrl+\ would be the
        # break key; Ctrl+C, Ctrl+Z, Ctrl+S and Ctrl+Q are left out too, in
        # case typing goes on a moment after the end, when the modes are
        # restored.
        data = random.Random(7102).randbytes(64 * 1024).translate(None, b"\x03\x0a\x11\x13\x1a\x1c")
        lines = data.split(b"\r")
        out = self.session(b"".join(line + b"\x1b\x7f10\r" for line in lines) + b"0\r", "random bytes 64 KB")
        self.assertEqual(out.count("70.42254".encode()), len(lines), "one table of 10 per line")

    def test_long_entry_nul_invalid_utf8(self):
        body = b"\x00" * 4096 + invalid_utf8(7103, 32 * 1024) + bytes(range(0x21, 0x7F)) * 100
        self.session(b"10" + body + b"\r0\r", "NUL, invalid UTF-8, printable 40 KB in one line")

    def test_escape_runs_and_cut_sequences(self):
        # ESC ESC is Esc; DEL after the last ESC makes it an Esc too. A CSI
        # cut by a control byte is one key of code 0 (ESC O cut at once is
        # Esc and O on a terminal, so it is not among them).
        keys = b"12" + b"\x1b" * 16384 + b"\x7f5\r"
        keys += b"10" + b"\x1b[1;\x01" * 2000 + b"\x1b[5\x02" * 2000 + b"\r"
        keys += b"10\x1b[" + b"1" * 16384 + b"\r"
        out = self.session(keys + b"0\r", "ESC runs, cut sequences 64 KB")
        self.assertEqual(out.count("70.42254".encode()), 2, "both lines of 10 gave their table")

    def test_dumb_and_missing_term_print_as_a_teletype(self):
        keys = b"10\r4.194304\r0\r"
        # Each line ends in CR LF, as written (raw mode does no output processing).
        want = transcript(keys.replace(b"\r", b"\n")).replace("\n", "\r\n").encode("utf-8")
        for term in ("dumb", None):
            with self.subTest(term=term):
                run = PtyRun(terminal_env(term))
                self.addCleanup(run.close)
                self.assertTrue(run.read_until(b"(MHz)   "), "no prompt before the first key")
                run.type(keys)
                self.assertEqual(run.wait(), 0)
                self.assertTrue(run.modes_restored(), "terminal modes not restored")
                out = bytes(run.output)
                self.assertNotIn(b"\x1b", out, "escape sequences on a dumb terminal")
                self.assertEqual(out, want)


class ReaderGoesAway(unittest.TestCase):
    """The program's output pipe is closed by its reader: it goes on without
    writing and ends as usual, exit code 0."""

    def test_pipe_closed_after_first_line(self):
        with tempfile.TemporaryFile() as keys:
            keys.write(b"4692.16\n" * 20 + b"0\n")
            keys.seek(0)
            start = time.monotonic()
            p = subprocess.Popen([BIN], stdin=keys, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 env=program_env("Y"))
            first = p.stdout.readline()
            p.stdout.close()
            try:
                code = p.wait(timeout=30)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
                self.fail("program did not end after its reader went away")
            err = p.stderr.read()
            p.stderr.close()
            FIGURES.append(("pipe reader gone after one line", None, time.monotonic() - start))
        self.assertTrue(first.startswith(b"Crystal frequency  (MHz)   4692.16"))
        self.assertEqual(code, 0, "killed by SIGPIPE" if code == -signal.SIGPIPE else f"exit {code}")
        self.assertEqual(err, b"")

    def test_endless_input_ends_when_the_reader_goes(self):
        # As `yes 10 | xtaldiv | head -1`: without a reader there is no end of input to wait for.
        first, code, err = reader_goes_away([BIN], env=program_env("Y"))
        self.assertTrue(first.startswith(b"Crystal frequency  (MHz)   10"))
        self.assertIsNotNone(code, "program ran on after its reader went away")
        self.assertEqual(code, 0)
        self.assertEqual(err, b"")

    def test_shell_pipeline_into_head(self):
        bash = shutil.which("bash")
        if bash is None:
            self.skipTest("bash missing")
        script = 'printf "4692.16\\n0\\n" | "$0" | head -1 > /dev/null; echo "${PIPESTATUS[1]}"'
        out = subprocess.run([bash, "-c", script, BIN], capture_output=True, text=True, timeout=30,
                             env=program_env("N"))
        self.assertEqual(out.stdout.strip(), "0")
        self.assertEqual(out.stderr, "")


def cpu_ticks(pid):
    """User and system CPU time of a process so far, in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def process_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


@unittest.skipUnless(os.path.exists("/proc/self/stat"), "needs /proc")
class IdleWait(unittest.TestCase):
    """While a key is awaited the program blocks: over two seconds of
    waiting it uses at most 2 clock ticks of CPU, on a terminal and on a
    pipe that stays open."""

    def idle_ticks(self, pid):
        until = time.monotonic() + 10
        while process_state(pid) != "S" and time.monotonic() < until:
            time.sleep(0.02)
        before = cpu_ticks(pid)
        time.sleep(2)  # the span measured, not a wait for anything
        return cpu_ticks(pid) - before

    def test_on_a_terminal(self):
        run = PtyRun(terminal_env())
        self.addCleanup(run.close)
        self.assertTrue(run.read_until(b"(MHz)"), "no prompt")
        self.assertLessEqual(self.idle_ticks(run.pid), 2)
        run.type(b"0\r")
        self.assertEqual(run.wait(), 0)

    def test_on_a_pipe_that_stays_open(self):
        p = subprocess.Popen([BIN], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=program_env("Y"))
        p.stdin.write(b"10\n")
        p.stdin.flush()
        ticks = self.idle_ticks(p.pid)
        p.stdin.write(b"0\n")
        p.stdin.close()
        out = p.stdout.read()
        p.stdout.close()
        self.assertEqual(p.wait(timeout=30), 0)
        self.assertIn(b"70.42254", out)
        self.assertLessEqual(ticks, 2)


def run_with_memory_limit(limit_kb, keys=b"10\n0\n"):
    """The program through pipes with its address space limited (ulimit -v)."""
    limit = limit_kb * 1024
    return subprocess.run([BIN], input=keys, capture_output=True, env=program_env("Y"), timeout=30,
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))


class LowMemory(unittest.TestCase):
    """Under every address-space limit the program either cannot be loaded
    at all, or its start-up check says "Program too big" (exit 0, nothing
    else), or it runs as usual; an allocation failure after the check ends
    with exit 70 and a message. Never a crash or std::terminate."""

    def outcome(self, limit_kb, normal):
        run = run_with_memory_limit(limit_kb)
        if run.returncode == 127 and run.stdout == b"":
            return "not loaded"
        if (run.returncode, run.stdout, run.stderr) == (0, b"Program too big", b""):
            return "too big"
        if (run.returncode, run.stdout, run.stderr) == (0, normal, b""):
            return "normal"
        if run.returncode == 70 and run.stderr.startswith(b"xtaldiv: internal failure"):
            return "allocation failure"
        self.fail(f"ulimit -v {limit_kb}: exit {run.returncode}, stdout {run.stdout[:80]!r}, "
                  f"stderr {run.stderr[:200]!r}")

    def outcomes_near_the_check(self):
        """The outcome of every limit, in 4 KB steps (a page), from below the
        lowest at which the program loads to the first at which it runs."""
        normal = transcript(b"10\n0\n").encode("utf-8")
        coarse = {}
        for limit_kb in range(1024, 64 * 1024, 256):
            coarse[limit_kb] = self.outcome(limit_kb, normal)
            if coarse[limit_kb] == "normal":
                break
        loaded = [k for k, o in coarse.items() if o != "not loaded"]
        self.assertTrue(loaded, "the program never ran")
        return {k: self.outcome(k, normal) for k in range(loaded[0] - 256, loaded[-1] + 1, 4)}

    def test_every_limit_near_the_check(self):
        outcomes = self.outcomes_near_the_check()
        self.assertIn("too big", outcomes.values())
        self.assertIn("normal", outcomes.values())
        # On a terminal the message goes to standard output as it is, without
        # a line end, colour or cursor sequence; the modes stay untouched.
        limit_kb = next(k for k, o in outcomes.items() if o == "too big")
        run = PtyRun(terminal_env(), memory_limit=limit_kb * 1024)
        self.addCleanup(run.close)
        self.assertEqual(run.wait(), 0)
        self.assertEqual(bytes(run.output), b"Program too big")
        self.assertTrue(run.modes_restored())


class Memcheck(unittest.TestCase):
    KEYS = b"10\n4.194304\n0.15\n"

    def test_worked_examples_under_memcheck(self):
        valgrind = shutil.which("valgrind")
        if valgrind is None:
            self.skipTest("valgrind missing")
        for option in ("N", "Y"):
            with self.subTest(option_87=option):
                start = time.monotonic()
                # valgrind drops "87" from the environment it passes on (not a
                # shell name), so env sets it inside the traced process.
                env = program_env(option)
                del env["87"]
                run = subprocess.run([valgrind, "-q", "--error-exitcode=1", "--leak-check=full",
                                      "--errors-for-leak-kinds=definite,indirect,possible", "--trace-children=yes",
                                      shutil.which("env") or "/usr/bin/env", f"87={option}", BIN],
                                     input=self.KEYS, capture_output=True, env=env, timeout=300)
                FIGURES.append((f"memcheck 87={option}", None, time.monotonic() - start))
                self.assertEqual(run.returncode, 0, run.stderr.decode(errors="replace")[-3000:])
                self.assertEqual(run.stderr, b"")
                if option == "N":
                    # memcheck runs x87 code in double precision and without its
                    # fault flags; the software path gives the exact transcript.
                    self.assertEqual(run.stdout.decode(), transcript(self.KEYS, "N"))


def print_figures():
    for what, rss, seconds in FIGURES:
        rss_text = f"peak RSS {rss:6d} KB" if rss is not None else " " * 18
        print(f"  {what:<58} {rss_text}  {seconds:6.2f} s")


def main():
    global BIN, RSS_BOUND_KB
    args, rest = parse_args(lambda ap: ap.add_argument(
        "--rss-bound-mb", type=int, default=RSS_BOUND_KB // 1024, help="peak RSS bound (sanitizer builds need more)"))
    BIN = os.path.abspath(args.bin)
    RSS_BOUND_KB = args.rss_bound_mb * 1024
    if not SUBREAPER:
        print("note: peak RSS figures include the launcher (no child subreaper here); no bound checked")
    return run_suite("robustness", rest, after=lambda result: print_figures())


if __name__ == "__main__":
    sys.exit(main())
