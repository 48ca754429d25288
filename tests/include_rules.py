#!/usr/bin/env python3
"""The include rules of ARCHITECTURE.md, checked over the #include "..." lines
of src/. Each file belongs to one part; a part may include its own headers
and those of the parts listed for it. Prints every include that breaks a
rule and exits 1 if there is one.
Usage: tests/include_rules.py [source root, default: the repository's src/]"""
import pathlib
import re
import sys

ARITHMETIC = {"ending", "real"}
CONVERSION = ARITHMETIC | {"conversion"}

# part -> the parts it may include besides its own
ALLOWED = {
    "ending": set(),
    "platform": set(),
    "system": {"platform", "display", "keyboard"},
    "real": {"ending"},
    "conversion": ARITHMETIC,
    "console": CONVERSION | {"display"},
    "input": CONVERSION | {"console", "keyboard"},
    "divisor_table": CONVERSION | {"console", "input"},
    "frame": CONVERSION | {"console", "input", "divisor_table", "platform", "display", "keyboard"},
    "start": None,  # anything
}


def part(path):
    """The part a path under src/ (as written in an #include) belongs to."""
    p = path.split("/")
    if path == "frame/ending.h":
        return "ending"
    if path in ("platform/display.h", "platform/keyboard.h"):
        return path[len("platform/"):-len(".h")]
    if p[0] == "platform":
        return f"system/{p[1]}" if len(p) > 2 else "platform"
    if p[0] == "divisor_table":
        return "real" if len(p) > 2 and p[1] == "real" else "divisor_table"
    if p[0] == "input" and re.match(r"(text_to_real|power_of_ten)\.", p[-1]):
        return "conversion"
    if p[0] in ("input", "console", "frame"):
        return p[0]
    if len(p) == 1:
        return "start"  # main.cpp and the per-system start beside it
    return None


def own(name):
    """display.h and keyboard.h belong to the shared platform too."""
    return "platform" if name in ("display", "keyboard") else name


def kind(name):
    """The key of ALLOWED: every per-system folder follows one rule."""
    return "system" if name and name.startswith("system/") else name


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    broken = []
    files = sorted(f for f in root.rglob("*") if f.suffix in (".h", ".cpp"))
    for file in files:
        source = file.relative_to(root).as_posix()
        here = own(part(source))
        if here is None:
            broken.append(f"{source}: belongs to no part of ARCHITECTURE.md")
            continue
        allowed = ALLOWED[kind(here)]
        if allowed is None:
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            m = include.match(line)
            if not m:
                continue
            target = m.group(1)
            there = part(target)
            if there is None and (file.parent / target).exists():
                continue  # a header beside the file, outside the folders of src/
            if own(there) == here or kind(there) in allowed or own(there) in allowed:
                continue
            broken.append(f"{source}:{number}: includes {target} ({there or 'unknown'}), not allowed in {here}")
    for line in broken:
        print(line, file=sys.stderr)
    if broken:
        print("include rules: the includes above break ARCHITECTURE.md", file=sys.stderr)
        return 1
    print(f"include rules: {len(files)} files, every include allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
