#!/usr/bin/env bash
# The manual page must format without a single warning from groff or mandoc.
set -euo pipefail
page=$1
[ -f "$page" ] || { echo "no manual page at $page" >&2; exit 1; }

status=0
groff_out=$(groff -ww -man -z "$page" 2>&1) || status=1
mandoc_out=$(mandoc -T lint -W style "$page" 2>&1) || status=1
if [ -n "$groff_out$mandoc_out" ] || [ $status -ne 0 ]; then
  printf 'groff:\n%s\nmandoc:\n%s\n' "$groff_out" "$mandoc_out" >&2
  exit 1
fi

# Every section a reader looks for is there, and the build filled in the version.
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" LIMITS; do
  grep -qx "\.SH \"\?$section\"\?" "$page" || { echo "section $section missing" >&2; exit 1; }
done
if grep -q '@[A-Z_]*@' "$page"; then
  echo "unfilled placeholder in $page" >&2
  exit 1
fi
echo "manual page clean: $page"
