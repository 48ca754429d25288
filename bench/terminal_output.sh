#!/usr/bin/env bash
# Terminal output figures before and after: builds the program at BEFORE (a
# commit, default the one before the output work) in build-before/ and the
# working tree in build-bench/, then prints bench/terminal_output.py's
# figures for both side by side.
#   bash bench/terminal_output.sh [BEFORE] [-- options of terminal_output.py]
set -euo pipefail
cd "$(dirname "$0")/.."
before=${1:-09cc755}
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
rm -rf build-before/src && mkdir -p build-before/src
git archive "$before" | tar -x -C build-before/src
cmake -S build-before/src -B build-before/build -G Ninja -DCMAKE_BUILD_TYPE=Release -DXTALDIV_TESTS=OFF >/dev/null
cmake --build build-before/build -j 8 --target xtaldiv >/dev/null
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DXTALDIV_TESTS=OFF -DXTALDIV_BENCH=ON >/dev/null
cmake --build build-bench -j 8 --target xtaldiv >/dev/null
python3 bench/terminal_output.py --bin "before=build-before/build/xtaldiv" --bin "after=build-bench/xtaldiv" "$@"
