#!/usr/bin/env bash
# Runs every libFuzzer target built in the given build folder for a bounded
# time, starting from its committed seed corpus (fuzz/corpus/NAME/). New inputs
# go to a scratch folder, so the committed corpus stays as it is.
set -euo pipefail
build=${1:-build-fuzz}
seconds_for() { case "$1" in text_to_real_fuzz) echo 60 ;; *) echo 30 ;; esac; }
here=$(cd "$(dirname "$0")" && pwd)
status=0
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds="$here/corpus/${name%_fuzz}"
  scratch=$(mktemp -d)
  [ -d "$seeds" ] && cp -r "$seeds"/. "$scratch"/ 2>/dev/null || true
  echo "== $name for $(seconds_for "$name") s"
  if ! "$target" -max_total_time="$(seconds_for "$name")" -rss_limit_mb=2048 -print_final_stats=1 \
      "$scratch" 2>"$scratch.log"; then
    tail -n 40 "$scratch.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$scratch.log" || true
  fi
  rm -rf "$scratch" "$scratch.log"
done
exit $status
