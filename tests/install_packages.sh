#!/usr/bin/env bash
# Installs the Debian packages of tests/packages.txt that this machine lacks:
# through apt-get when run as root, otherwise it names them and stops.
# One package per line (NAME or NAME:ARCH); blank lines and lines starting
# with # are skipped.
set -euo pipefail
list="$(dirname "$0")/packages.txt"

missing=()
while read -r p _; do
  case "$p" in ''|'#'*) continue ;; esac
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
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
