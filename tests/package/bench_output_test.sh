#!/usr/bin/env bash
# A short run of the benchmark writes its fixtures, report and raw figures into the
# output folder it is given and leaves the source tree as it was: no tracked file
# rewritten, nothing new (no report, no __pycache__). One step stands in for all, since
# every step reports through the same files.
set -euo pipefail
src=$1
build=$2
skip() { echo "skipped: $*"; exit 77; }
[ -x "$build/bench/bench_spawn" ] && [ -x "$build/bench/bench_fixtures" ] ||
  skip "no benchmark tools in $build"
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || skip "$src is not a git checkout"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The files git sees as changed or new, each with a hash of its content.
changes() {
  git -C "$src" status --porcelain --untracked-files=all | cut -c4- | sort |
    while read -r path; do
      printf '%s %s\n' "$path" "$( (sha256sum "$src/$path" 2>/dev/null || echo gone) | cut -c1-64)"
    done
}
before=$(changes)
BENCH_RUNS=1 BENCH_STEPS=terminal_bytes "$src/bench/run.sh" "$build" "$out" >"$out/log" 2>&1 ||
  { cat "$out/log" >&2; exit 1; }
after=$(changes)
if [ "$before" != "$after" ]; then
  echo "the benchmark changed the source tree:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  exit 1
fi
grep -q 'bytes to the terminal: Down key' "$out/RESULTS.md" || { cat "$out/log" >&2; exit 1; }
[ -s "$out/bench-results.json" ] || { echo "no bench-results.json in $out" >&2; exit 1; }
echo "the benchmark writes into $out alone"
