#!/usr/bin/env python3
"""Gives the linked page its Content-Security-Policy: nothing may load or
connect; only the page's own inline scripts and styles (by their SHA-256
hashes) and its wasm run. Usage: web_page_policy.py LINKED.html OUT.html"""
import base64
import hashlib
import re
import sys


def hashes(html, tag):
    bodies = re.findall(rf"<{tag}>(.*?)</{tag}>", html, re.S)
    return " ".join(f"'sha256-{base64.b64encode(hashlib.sha256(b.encode()).digest()).decode()}'" for b in bodies)


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        html = f.read()
    if re.search(r"<script[^>]*\ssrc=", html):
        sys.exit(f"{source}: the page loads a script instead of holding it")
    policy = ("default-src 'none'; "
              f"script-src {hashes(html, 'script')} 'wasm-unsafe-eval'; "
              f"style-src {hashes(html, 'style')}; "
              "connect-src 'none'; img-src 'none'; font-src 'none'; media-src 'none'; object-src 'none'; "
              "frame-src 'none'; worker-src 'none'; base-uri 'none'; form-action 'none'")
    if html.count("@POLICY@") != 1:
        sys.exit(f"{source}: no single @POLICY@ for the policy")
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write(html.replace("@POLICY@", policy))


if __name__ == "__main__":
    main()
