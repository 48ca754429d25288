#!/usr/bin/env bash
# Each manual page given (plain or .gz) renders with groff's warnings on
# and gives not one warning.
set -euo pipefail
status=0
for page in "$@"; do
  case "$page" in *.gz) text=$(zcat "$page") ;; *) text=$(cat "$page") ;; esac
  warnings=$(groff -ww -man -z 2>&1 <<<"$text")
  if [ -n "$warnings" ]; then
    echo "FAIL: $page:"
    echo "$warnings"
    status=1
  fi
done
exit $status
