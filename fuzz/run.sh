#!/usr/bin/env bash
# Runs every libFuzzer target built in the given build folder for a bounded
# time, all side by side, each starting from its committed seed corpus
# (fuzz/corpus/NAME/). New inputs go to a scratch folder, so the committed
# corpus stays as it is. Fails when any target fails.
set -euo pipefail
build=${1:-build-fuzz}
seconds_for() { case "$1" in text_to_real_fuzz) echo 60 ;; *) echo 30 ;; esac; }
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
# Stopped early: the targets still running go too.
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

names=()
pids=()
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds="$here/corpus/${name%_fuzz}"
  mkdir "$work/$name"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work/$name"/ 2>/dev/null || true
  echo "== $name for $(seconds_for "$name") s"
  "$target" -max_total_time="$(seconds_for "$name")" -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/$name" 2>"$work/$name.log" &
  names+=("$name")
  pids+=("$!")
done

status=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "== $name passed"
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work/$name.log" || true
  else
    echo "== $name FAILED"
    tail -n 40 "$work/$name.log"
    status=1
  fi
done
exit $status
