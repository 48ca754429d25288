#!/usr/bin/env bash
# Every test of the project, after installing what the machine lacks:
#  1. build/          warnings as errors; unit tests, conformance and end-to-end tests (ctest);
#                     then clang-tidy over src/ and tools/ (tests/lint.sh), the include
#                     rules of ARCHITECTURE.md (tests/include_rules.py) and the layout of
#                     .clang-format (tests/format_check.sh);
#  2. build-nogtest/  the program alone, configured as on a machine without GoogleTest;
#  3. build-asan/     the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer;
#  4. build-fuzz/     the libFuzzer targets (clang), each run for a bounded time;
#  5. build-arm64/    the arm64 Linux build (no x87): unit tests, conformance data and pipe
#                     sessions under qemu-aarch64;
#  6. build-windows/  the Windows build (mingw-w64): unit tests, conformance data, pipe
#                     sessions and the console in tmux, under wine (its own prefix in the tree);
#  7. build-web/      the web build (emscripten): conformance data and pipe sessions under
#                     node, the page in headless Chromium;
#  8. dist/           the release (packaging/release.sh) and its checks (tests/release_test.sh):
#                     lintian, the packages installed and run, the static programs, the
#                     zip under wine, SHA256SUMS, a second build giving the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# What a fresh machine lacks (tests/packages.txt).
bash tests/install_packages.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXTALDIV_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
bash tests/lint.sh build "$jobs"
python3 tests/include_rules.py
bash tests/format_check.sh "$jobs"

bash tests/build_without_gtest.sh

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DXTALDIV_WERROR=ON -DXTALDIV_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  XTALDIV_DIFF_SCALE=0.1 ctest --test-dir build-asan --output-on-failure -j "$jobs" -R '^[A-Za-z]' -E '^e2e\.'

if [ -f fuzz/CMakeLists.txt ] && command -v clang++ >/dev/null; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXTALDIV_TESTS=OFF \
    -DXTALDIV_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j "$jobs"
  bash fuzz/run.sh build-fuzz
fi

for preset in arm64 windows web; do
  cmake --preset "$preset" -DXTALDIV_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

bash tests/release_test.sh
