#!/usr/bin/env bash
# Runs every fuzz target side by side for a time budget, from the committed seeds, and
# fails if any of them finds a crash, a leak, a sanitizer report or a timeout.
# Usage: fuzz/run.sh BUILD_DIR SECONDS
# New inputs go to BUILD_DIR/fuzz/corpus/<target>, crash inputs to BUILD_DIR/fuzz/crashes/.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR SECONDS}
seconds=${2:?usage: $0 BUILD_DIR SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
bin="$build/fuzz"
crashes="$bin/crashes"
mkdir -p "$crashes"

# A dBASE header may run to 64 KiB (2046 descriptors), and the key input holds back
# 4 KiB of one sequence; the other inputs are short texts.
max_len() {
  case "$1" in
    dbf_header | listing_json | records | record_check) echo 70000 ;;
    key_input) echo 12000 ;;
    *) echo 4096 ;;
  esac
}

pids=()
names=()
for seeds in "$here"/corpus/*/; do
  name=$(basename "$seeds")
  target="$bin/${name}_fuzz"
  [ -x "$target" ] || { echo "missing fuzz target $target" >&2; exit 1; }
  work="$bin/corpus/$name"
  mkdir -p "$work"
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len "$name")" -print_final_stats=1 \
    -artifact_prefix="$crashes/$name-" "$work" "$seeds" >"$bin/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$bin/$name.log" | tail -1)
    printf 'fuzz %-14s ok, %s executions in %s s\n' "$name" "${runs:-?}" "$seconds"
  else
    failed=1
    echo "fuzz $name FAILED; log $bin/$name.log:" >&2
    tail -40 "$bin/$name.log" >&2
  fi
done
exit $failed
