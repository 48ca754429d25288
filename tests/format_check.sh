#!/usr/bin/env bash
# The C++ files of src/, tools/, tests/, bench/ and fuzz/ are laid out as
# .clang-format says: clang-format --dry-run over each, failing when it
# would change any of them. Fix with: clang-format -i FILE...
# Usage: tests/format_check.sh [jobs, default 8]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-8}
command -v clang-format >/dev/null || { echo "format: clang-format is missing (tests/packages.txt)" >&2; exit 1; }

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h' 'tests/*.cpp' 'tests/*.h' \
                                     'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
[ "${#files[@]}" -gt 0 ] || { echo "format: no C++ files found" >&2; exit 1; }

if printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 16 clang-format --dry-run -Werror --style=file; then
  echo "format: ${#files[@]} files as .clang-format lays them out"
else
  echo "format: the files above differ from .clang-format's layout" >&2
  exit 1
fi
