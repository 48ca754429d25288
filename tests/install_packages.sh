#!/usr/bin/env bash
# Installs the Debian packages of tests/packages.txt that this machine lacks:
# through apt-get when run as root, otherwise it names them and stops.
# One package per line (NAME or NAME:ARCH); blank lines and lines starting
# with # are skipped.
set -euo pipefail
list="$(dirname "$0")/packages.txt"

# A NAME without an architecture is the machine's own (or "all"); dpkg-query
# lists every installed architecture of a multi-arch NAME, one line each.
native=$(dpkg --print-architecture)
installed() {
  local arch=$native
  case "$1" in *:*) arch=${1##*:} ;; esac
  dpkg-query -W -f='${Architecture} ${Status}\n' "$1" 2>/dev/null | grep -Eqx "($arch|all) install ok installed"
}

missing=()
while read -r p _; do
  case "$p" in ''|'#'*) continue ;; esac
  installed "$p" || missing+=("$p")
done < "$list"
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]}" >&2
  echo "install them first, e.g.: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# A package of another architecture (NAME:ARCH) needs that architecture known to dpkg.
for p in "${missing[@]}"; do
  case "$p" in
    *:*) arch=${p##*:}
         dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch" ;;
  esac
done
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
