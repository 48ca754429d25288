#!/usr/bin/env bash
# The Debian package from a build folder: cpack -G DEB builds it; it holds
# the program, the manual page and the copyright file; its Depends names the
# package of every shared library the program links; apt accepts it; unpacked
# into a scratch root with dpkg -x, the program runs through a pipe.
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
work="$build/package-test"
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$work"/*.deb)
[ "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = "Package: xtaldiv Version: $version " ] ||
  fail "package name or version: $(dpkg-deb -f "$deb" Package Version)"

root="$work/root"
dpkg -x "$deb" "$root"
for f in usr/bin/xtaldiv usr/share/man/man1/xtaldiv.1.gz usr/share/doc/xtaldiv/copyright; do
  [ -f "$root/$f" ] || fail "$f not in the package"
done

# Every shared library the program needs comes from a package in Depends.
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=" $(sed -E 's/ *\([^)]*\)//g; s/,/ /g' <<<"$depends") "
for lib in $(ldd "$root/usr/bin/xtaldiv" | awk '$2 == "=>" && $3 ~ /^\// {print $3}'); do
  owner=$(dpkg -S "$lib" 2>/dev/null || dpkg -S "$(realpath "$lib")" 2>/dev/null ||
          dpkg -S "/usr$lib" 2>/dev/null || true)
  owner=${owner%%:*}
  [ -n "$owner" ] || fail "no package owns $lib"
  [[ "$depends_names" == *" $owner "* ]] || fail "Depends ($depends) lacks $owner for $lib"
done

# apt would install it here: its dependencies are met.
apt-get install -s "$deb" 2>&1 | grep -q '^Inst xtaldiv' ||
  { apt-get install -s "$deb" 2>&1 | tail -5; fail "apt-get install -s does not take the package"; }

# The installed program through a pipe, and its version.
got=$(printf '10\n' | "$root/usr/bin/xtaldiv")
want=$(printf '10\n' | "$build/xtaldiv")
[ "$got" = "$want" ] && grep -q '75.75758 kHz' <<<"$got" || fail "the installed program gives: $got"
[ "$("$root/usr/bin/xtaldiv" --version | head -1)" = "xtaldiv $version" ] || fail "installed --version"

# The installed manual page renders without a warning.
bash "$(dirname "$0")/man_lint.sh" "$root/usr/share/man/man1/xtaldiv.1.gz"
echo "package $(basename "$deb"): ok (Depends: $depends)"
