#!/usr/bin/env bash
# The README's run command on a machine without GoogleTest: configure says the
# tests are left out, the program builds and runs; asking for the tests then
# stops the configure step with a message naming what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-nogtest
hide=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON

out=$(cmake -S . -B "$dir" -G Ninja "$hide" -UXTALDIV_TESTS 2>&1)
grep -q 'GoogleTest not found: the tests are left out' <<<"$out" ||
  { echo "FAIL: configure without GoogleTest does not say the tests are left out"; echo "$out"; exit 1; }
cmake --build "$dir" -j 8 --target xtaldiv >/dev/null
got=$(printf '0.15\n' | "$dir/xtaldiv")
want=$'Crystal frequency  (MHz)   0.15        ÷    1 ÷ 2    =    75.00000 kHz\n\nError 11 at pgm-ctr: 114'
[ "$got" = "$want" ] || { echo "FAIL: the program built without GoogleTest gives"; echo "$got"; exit 1; }

rm -rf "$dir-required"
if out=$(cmake -S . -B "$dir-required" -G Ninja "$hide" -DXTALDIV_TESTS=ON 2>&1); then
  echo "FAIL: -DXTALDIV_TESTS=ON configured without GoogleTest"; exit 1
fi
grep -q 'XTALDIV_TESTS=ON needs GoogleTest' <<<"$out" ||
  { echo "FAIL: no clear message when the tests are asked for without GoogleTest"; echo "$out"; exit 1; }
rm -rf "$dir-required"
echo "build without GoogleTest: ok"
