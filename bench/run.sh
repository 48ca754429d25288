#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DXTALDIV_TESTS=OFF -DXTALDIV_BENCH=ON >/dev/null
cmake --build build-bench
./build-bench/bench/xtaldiv-bench --benchmark_min_time=0.2
python3 bench/run.py --bin build-bench/xtaldiv
