#!/usr/bin/env bash
# Builds the release of the commit checked out (HEAD) into dist/:
#   xtaldiv_VERSION_amd64.deb, xtaldiv_VERSION_arm64.deb      Debian packages
#   xtaldiv-VERSION-linux-x86_64.tar.gz, ...-linux-aarch64.tar.gz  static programs
#   xtaldiv-VERSION-windows-x86_64.zip                          the Windows program
#   xtaldiv-VERSION.html                                        the web page (when there is a web preset)
#   xtaldiv-VERSION.tar.gz                                      the source (git archive)
#   SHA256SUMS                                                  over all of them
# The same commit gives the same bytes wherever and whenever it is built: the
# builds work on the commit's files (git archive, not the working tree), every
# time is the commit's (SOURCE_DATE_EPOCH), the build folder is mapped away
# (-ffile-prefix-map) and archive members are sorted and dated.
#
# Usage: bash packaging/release.sh [DIST]   (DIST defaults to dist/ of the checkout)
# XTALDIV_RELEASE_WORK names the scratch folder (default build-release/ of the
# checkout); XTALDIV_MAINTAINER, when set, is the packages' Maintainer.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
dist=$(mkdir -p "${1:-$repo/dist}" && cd "${1:-$repo/dist}" && pwd)
work=${XTALDIV_RELEASE_WORK:-$repo/build-release}
jobs=$(nproc)

SOURCE_DATE_EPOCH=$(git -C "$repo" log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "release: the working tree has changes that are not committed; the release is of HEAD ($(git -C "$repo" rev-parse --short HEAD))" >&2
fi

# The commit's files, away from the checkout and its build folders.
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
src=$work/src
mkdir "$src"
git -C "$repo" archive --format=tar HEAD | tar -x -C "$src"
version=$(sed -nE 's/^project\(xtaldiv VERSION ([0-9.]+).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
rm -f "$dist"/xtaldiv[-_]* "$dist/SHA256SUMS"

# The scratch folder's path appears in no file; the Linux programs are
# hardened as Debian builds them.
map="-ffile-prefix-map=$work=."
hardening="-D_FORTIFY_SOURCE=2 -fstack-protector-strong"
maintainer=()
[ -z "${XTALDIV_MAINTAINER:-}" ] || maintainer=(-DXTALDIV_MAINTAINER="$XTALDIV_MAINTAINER")

# build NAME TOOLCHAIN(or -) CXXFLAGS LDFLAGS CMAKE-ARGS...: a Release build of
# the program in $work/NAME. The flags come through the environment, so that
# CMake adds them to what the toolchain file sets (the Windows build's -static).
build() {
  local name=$1 toolchain=$2 cxxflags=$3 ldflags=$4
  shift 4
  local args=(-S "$src" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release -DXTALDIV_TESTS=OFF "$@")
  [ "$toolchain" = - ] || args+=(-DCMAKE_TOOLCHAIN_FILE="$src/cmake/$toolchain.cmake")
  echo "release: building $name"
  CXXFLAGS=$cxxflags LDFLAGS=$ldflags cmake "${args[@]}" >"$work/$name.log" 2>&1 || { cat "$work/$name.log"; exit 1; }
  cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1 || { cat "$work/$name.log"; exit 1; }
}

# The Debian packages: the program linked to the system's libc.
for arch in amd64:- arm64:aarch64-linux-gnu; do
  deb_arch=${arch%%:*}
  build "deb-$deb_arch" "${arch#*:}" "$map $hardening" "-Wl,-z,relro,-z,now" "${maintainer[@]}"
  (cd "$work/deb-$deb_arch" && cpack -G DEB -B "$work/deb-$deb_arch/package" >>"$work/deb-$deb_arch.log" 2>&1) ||
    { cat "$work/deb-$deb_arch.log"; exit 1; }
  cp "$work/deb-$deb_arch/package/xtaldiv_${version}_$deb_arch.deb" "$dist/"
done

# A folder of files for an archive: stage DIR FILE:NAME...
stage() {
  local dir=$1
  shift
  mkdir -p "$dir"
  for f in "$@"; do cp "${f%%:*}" "$dir/${f#*:}"; done
}

# The static Linux programs, with the manual page, README and LICENSE.
for arch in x86_64:- aarch64:aarch64-linux-gnu; do
  name=xtaldiv-$version-linux-${arch%%:*}
  build "$name" "${arch#*:}" "$map $hardening" "-s -Wl,-z,relro,-z,now" -DXTALDIV_STATIC=ON
  stage "$work/stage/$name" "$work/$name/xtaldiv:xtaldiv" "$src/man/xtaldiv.1:xtaldiv.1" \
    "$src/README.md:README.md" "$src/LICENSE:LICENSE"
  python3 "$src/packaging/archive.py" "$dist/$name.tar.gz" "$work/stage/$name"
done

# The Windows program, with README.txt and LICENSE.txt in CRLF and the manual
# as HTML. The linker's time stamp is left out of the .exe.
name=xtaldiv-$version-windows-x86_64
build "$name" mingw-w64-x86_64 "$map" "-s -Wl,--no-insert-timestamp"
mkdir -p "$work/stage/$name"
sed "s/@VERSION@/$version/g; s/\$/\r/" "$src/packaging/README-windows.txt" >"$work/stage/$name/README.txt"
sed 's/$/\r/' "$src/LICENSE" >"$work/stage/$name/LICENSE.txt"
groff -man -Thtml -ww "$src/man/xtaldiv.1" >"$work/stage/$name/xtaldiv.html"
stage "$work/stage/$name" "$work/$name/xtaldiv.exe:xtaldiv.exe"
python3 "$src/packaging/archive.py" "$dist/$name.zip" "$work/stage/$name"

# The web page, when the project has a web build: the page must come out of it.
if grep -Eq '"name" *: *"web"' "$src/CMakePresets.json"; then
  echo "release: building the web page"
  (cd "$src" && CXXFLAGS=$map cmake --preset web -DXTALDIV_TESTS=OFF >"$work/web.log" 2>&1 &&
    cmake --build --preset web -j "$jobs" >>"$work/web.log" 2>&1) || { cat "$work/web.log"; exit 1; }
  page=$src/build-web/xtaldiv.html
  [ -f "$page" ] || { echo "release: the web preset built no $page" >&2; exit 1; }
  # The licence inside the page too: a comment at its head where it names none.
  if grep -q 'MIT License' "$page"; then
    cp "$page" "$dist/xtaldiv-$version.html"
  else
    awk -v note="<!-- xtaldiv $version. Copyright (c) 2026 the xtaldiv authors. MIT License. -->" \
      'NR == 1 && toupper($0) ~ /^<!DOCTYPE/ {print; print note; next} NR == 1 {print note} {print}' "$page" >"$dist/xtaldiv-$version.html"
  fi
fi

# The source of the commit.
git -C "$repo" archive --format=tar --prefix="xtaldiv-$version/" HEAD | gzip -9 -n >"$dist/xtaldiv-$version.tar.gz"

(cd "$dist" && find . -maxdepth 1 -type f -name 'xtaldiv[-_]*' -printf '%f\n' | sort | xargs sha256sum >SHA256SUMS)
echo "release: $dist"
(cd "$dist" && cat SHA256SUMS)
