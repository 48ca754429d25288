#!/usr/bin/env bash
# The release: packaging/release.sh builds dist/ and each artifact is checked:
#  - both .debs: lintian (errors and warnings fail), the changelog's version;
#    the amd64 one installed into a scratch root (dpkg --root), its program run
#    on the worked example, `man xtaldiv` read, then removed without a trace;
#  - the static programs: reported statically linked, run on the worked example
#    (x86_64 in an empty chroot when run as root, aarch64 under qemu-aarch64
#    without a sysroot),
#    and on a pseudo-terminal they send the bytes the Debian package's program
#    sends, for a TERM in the terminal database and for one that is not;
#  - the Windows zip: its files, CRLF text, the manual as HTML, the .exe
#    needing no DLL of the compiler's, run under wine on the worked example,
#    its version resource read back;
#  - the licence inside every artifact; SHA256SUMS (sha256sum -c);
#  - a second release built later in another folder: the same bytes, or the
#    first file that differs.
# Usage: release_test.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
tests=$repo/tests
dist=$repo/dist
tmp=$(mktemp -d /tmp/xtaldiv-release-test.XXXXXX)
cleanup() {
  [ ! -d "$tmp/wine" ] || WINEPREFIX=$tmp/wine wineserver -k 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

bash "$repo/packaging/release.sh" "$dist"
version=$(sed -nE 's/^project\(xtaldiv VERSION ([0-9.]+).*/\1/p' "$repo/CMakeLists.txt")
deb_amd64=$dist/xtaldiv_${version}_amd64.deb
deb_arm64=$dist/xtaldiv_${version}_arm64.deb
linux_x86_64=xtaldiv-$version-linux-x86_64
linux_aarch64=xtaldiv-$version-linux-aarch64
windows=xtaldiv-$version-windows-x86_64
licence_line="Copyright (c) 2026 the xtaldiv authors. MIT License."

# The worked example through pipes: the transcript of 10 MHz. A run under
# wine that never reached the program (wine under load now and then exits
# with nothing written, or hangs before starting it) is tried again, twice at
# most; any output or a clean exit counts as reached.
example() {
  local got status
  for _ in 1 2 3; do
    status=0
    got=$(printf '10\n' | timeout 300 "$@") || status=$?
    if [ "$1" != wine ] || [ "$status" -eq 0 ] || [ -n "$got" ]; then break; fi
    echo "release: $* never reached the program (status $status), again"
  done
  [ "$status" -eq 0 ] || fail "$* ended with status $status"
  [ "$got" = "$(cat "$tmp/example")" ] || { diff <(echo "$got") "$tmp/example"; fail "$* on the worked example"; }
}
cat >"$tmp/example" <<'EOF'
Crystal frequency  (MHz)   10          ÷   71 ÷ 2    =    70.42254 kHz
                                       ÷   70 ÷ 2    =    71.42857 kHz
                                       ÷   69 ÷ 2    =    72.46377 kHz
                                       ÷   68 ÷ 2    =    73.52941 kHz
                                       ÷   67 ÷ 2    =    74.62686 kHz
                                       ÷   66 ÷ 2    =    75.75758 kHz

Crystal frequency  (MHz)
EOF
# The licence's text without its title, as the copyright file quotes it.
licence_body=$(tail -n +5 "$repo/LICENSE")

# --- the Debian packages
changelog_version=$(dpkg-parsechangelog -l "$repo/packaging/changelog" -S Version)
[ "$changelog_version" = "$version" ] || fail "packaging/changelog's latest entry is $changelog_version, not $version"
for deb in "$deb_amd64" "$deb_arm64"; do
  lintian --fail-on error,warning --display-level '>=pedantic' "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
    fail "lintian on $(basename "$deb")"
done
[ "$(dpkg-deb -f "$deb_arm64" Architecture)" = arm64 ] || fail "the arm64 package's architecture"
dpkg-deb --fsys-tarfile "$deb_arm64" | tar -xO ./usr/bin/xtaldiv >"$tmp/arm64-deb-xtaldiv"
file -b "$tmp/arm64-deb-xtaldiv" | grep -q 'ARM aarch64' || fail "the arm64 package's program: $(file -b "$tmp/arm64-deb-xtaldiv")"

root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The scratch root has no libc6 of its own: the system's serves.
# Documentation is kept even where dpkg is told to drop it (container images).
dpkg --root="$root" --force-depends --log=/dev/null --path-include="/usr/share/*" -i "$deb_amd64" >"$tmp/dpkg.log" 2>&1 ||
  { cat "$tmp/dpkg.log"; fail "dpkg -i into a scratch root"; }
example "$root/usr/bin/xtaldiv"
[ "$("$root/usr/bin/xtaldiv" --version)" = "$(printf 'xtaldiv %s\n%s' "$version" "$licence_line")" ] ||
  fail "the installed --version: $("$root/usr/bin/xtaldiv" --version)"
man_text=$(MANPATH=$root/usr/share/man MANWIDTH=80 man -P cat xtaldiv 2>&1) || fail "man xtaldiv: $man_text"
grep -q '^COPYRIGHT' <<<"$man_text" && grep -q 'MIT License' <<<"$man_text" || fail "man xtaldiv gives: ${man_text:0:300}"
bash "$tests/man_lint.sh" "$root/usr/share/man/man1/xtaldiv.1.gz"
# The stand-alone License paragraph (after a blank line), unfolded.
quoted=$(awk 'before == "" && $0 == "License: Expat" {on = 1} {before = $0} on && !/^License/' \
  "$root/usr/share/doc/xtaldiv/copyright" | sed 's/^ //; s/^\.$//')
[ "$quoted" = "$licence_body" ] || { diff <(echo "$quoted") <(echo "$licence_body"); fail "the copyright file does not hold LICENSE's text"; }
dpkg --root="$root" --force-depends --log=/dev/null -P xtaldiv >>"$tmp/dpkg.log" 2>&1 ||
  { cat "$tmp/dpkg.log"; fail "dpkg -P in the scratch root"; }
left=$(find "$root" -mindepth 1 -not -path "$root/var/lib/dpkg*" -not -type d)
[ -z "$left" ] || fail "left after removing the package: $left"
echo "release: Debian packages ok ($(dpkg-deb -f "$deb_amd64" Depends))"

# --- the static programs
for name in "$linux_x86_64" "$linux_aarch64"; do
  [ "$(tar -tzf "$dist/$name.tar.gz" | sort | tr '\n' ' ')" = "$name/ $name/LICENSE $name/README.md $name/xtaldiv $name/xtaldiv.1 " ] ||
    fail "$name.tar.gz holds: $(tar -tzf "$dist/$name.tar.gz" | tr '\n' ' ')"
  tar -xzf "$dist/$name.tar.gz" -C "$tmp"
  cmp -s "$tmp/$name/LICENSE" "$repo/LICENSE" || fail "$name.tar.gz: LICENSE"
  file -b "$tmp/$name/xtaldiv" | grep -q 'statically linked' || fail "$name: $(file -b "$tmp/$name/xtaldiv")"
done
# No libc, no terminal database: an empty root (as root; else
# the program runs where it is).
if [ "$(id -u)" -eq 0 ]; then
  mkdir "$tmp/empty"
  cp "$tmp/$linux_x86_64/xtaldiv" "$tmp/empty/"
  example chroot "$tmp/empty" /xtaldiv
else
  example "$tmp/$linux_x86_64/xtaldiv"
fi
example qemu-aarch64 "$tmp/$linux_aarch64/xtaldiv"
# On a terminal the terminal database decides the colours (256 for
# xterm-256color); a TERM without an entry gets the defaults.
dpkg-deb -x "$deb_amd64" "$tmp/deb-amd64"
for term in xterm-256color no-such-terminal; do
  python3 "$tests/pty_session.py" "$term" "$tmp/deb-amd64/usr/bin/xtaldiv" >"$tmp/pty-deb"
  python3 "$tests/pty_session.py" "$term" "$tmp/$linux_x86_64/xtaldiv" >"$tmp/pty-x86_64"
  python3 "$tests/pty_session.py" "$term" qemu-aarch64 "$tmp/$linux_aarch64/xtaldiv" >"$tmp/pty-aarch64"
  cmp "$tmp/pty-deb" "$tmp/pty-x86_64" || fail "TERM=$term: the static x86_64 program draws otherwise"
  cmp "$tmp/pty-deb" "$tmp/pty-aarch64" || fail "TERM=$term: the static aarch64 program draws otherwise"
  case $term in
    xterm-256color) grep -qF $'\e[0;38;5;248;48;5;16m' "$tmp/pty-deb" || fail "TERM=$term: no 256 colours" ;;
    *) ! grep -qF $'\e[0;38;5;' "$tmp/pty-deb" || fail "TERM=$term: 256 colours without an entry" ;;
  esac
done
echo "release: static programs ok"

# --- the Windows zip
unzip -q "$dist/$windows.zip" -d "$tmp/zip"
w=$tmp/zip/$windows
[ "$(cd "$tmp/zip" && find . -mindepth 1 | sort | tr '\n' ' ')" = "./$windows ./$windows/LICENSE.txt ./$windows/README.txt ./$windows/xtaldiv.exe ./$windows/xtaldiv.html " ] ||
  fail "the zip holds: $(cd "$tmp/zip" && find . -mindepth 1 | tr '\n' ' ')"
for txt in README.txt LICENSE.txt; do
  [ "$(grep -c $'\r$' "$w/$txt")" = "$(wc -l <"$w/$txt")" ] || fail "$txt: not every line ends in CR LF"
done
tr -d '\r' <"$w/LICENSE.txt" | cmp -s - "$repo/LICENSE" || fail "LICENSE.txt is not LICENSE"
grep -q 'Ctrl+Break' "$w/README.txt" && grep -q 'PowerShell' "$w/README.txt" || fail "README.txt"
grep -q '<title>XTALDIV</title>' "$w/xtaldiv.html" && grep -q 'MIT License' "$w/xtaldiv.html" ||
  fail "xtaldiv.html is not the manual"
resource=$(x86_64-w64-mingw32-windres -i "$w/xtaldiv.exe" -O rc)
for value in "\"ProductName\", \"xtaldiv\"" "\"ProductVersion\", \"$version\"" "\"FileVersion\", \"$version\"" \
             "\"LegalCopyright\", \"$licence_line\""; do
  grep -qF "VALUE $value" <<<"$resource" || fail "the version resource lacks $value: $resource"
done
# The .exe stands alone: no DLL of the compiler's beside the system's.
dlls=$(x86_64-w64-mingw32-objdump -p "$w/xtaldiv.exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
! grep -Eqi 'lib(stdc\+\+|gcc|winpthread)' <<<"$dlls" || fail "xtaldiv.exe needs the compiler's DLLs: $dlls"
export WINEPREFIX=$tmp/wine WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
timeout 300 wineboot -i </dev/null >/dev/null 2>&1 || fail "wineboot -i"
example wine "$w/xtaldiv.exe"
echo "release: Windows zip ok"

# --- the page, the source, the sums
page=$dist/xtaldiv-$version.html
if grep -Eq '"name" *: *"web"' "$repo/CMakePresets.json"; then
  [ -f "$page" ] || fail "there is a web preset but no $page"
  grep -q 'MIT License' "$page" || fail "the page names no licence"
else
  [ ! -e "$page" ] || fail "a page without a web preset"
fi
tar -xzOf "$dist/xtaldiv-$version.tar.gz" "xtaldiv-$version/LICENSE" | cmp -s - "$repo/LICENSE" ||
  fail "the source tarball's LICENSE"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
[ "$(cd "$dist" && ls | grep -vx SHA256SUMS | tr '\n' ' ')" = "$(awk '{print $2}' "$dist/SHA256SUMS" | tr '\n' ' ')" ] ||
  fail "SHA256SUMS does not name every artifact"
echo "release: page, source and SHA256SUMS ok"

# --- the same commit, another folder, another time: the same bytes
XTALDIV_RELEASE_WORK=$tmp/elsewhere/release bash "$repo/packaging/release.sh" "$tmp/dist2" >/dev/null
# The artifacts in order, SHA256SUMS (which differs with any of them) last.
for f in $( (ls "$dist"; ls "$tmp/dist2") | sort -u | grep -vx SHA256SUMS) SHA256SUMS; do
  cmp "$dist/$f" "$tmp/dist2/$f" || fail "not reproducible: $f differs between two builds of the same commit"
done
echo "release: reproducible ($(ls "$dist" | wc -l) files the same)"
