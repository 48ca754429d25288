#!/usr/bin/env bash
# clang-tidy over the sources of src/ and tools/ with the checks of
# .clang-tidy, compiled as the build folder's compile_commands.json says
# (CMake writes it). Fails on any warning.
# Usage: tests/lint.sh [build folder, default build] [jobs, default 8]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-8}
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "lint: $database is missing: configure $build with CMake first" >&2
  exit 1
fi

# The sources the build compiles, so that only files of the system being
# built are read (another system's platform folder is not in the database).
mapfile -t files < <(python3 - "$database" <<'PY'
import json, os, sys
root = os.getcwd()
for entry in json.load(open(sys.argv[1])):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if path.startswith(("src/", "tools/")):
        print(path)
PY
)
[ "${#files[@]}" -gt 0 ] || { echo "lint: no sources of src/ or tools/ in $database" >&2; exit 1; }

# GCC's link-time optimisation flags mean nothing to clang: not warned about.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if printf '%s\n' "${files[@]}" | sort -u |
    xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' \
      --extra-arg=-Wno-ignored-optimization-argument >"$log" 2>&1; then
  echo "lint: ${#files[@]} files, no warnings"
else
  grep -E 'warning:|error:' "$log" | sort -u >&2 || cat "$log" >&2
  echo "lint: clang-tidy found the warnings above" >&2
  exit 1
fi
