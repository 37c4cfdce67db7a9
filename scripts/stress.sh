#!/usr/bin/env bash
# The end-to-end tests under load: RUNS times over (20 unless told), each time with one
# busy loop per core running and ctest starting twice as many tests at once as there are
# cores. Every test must pass every time; the tests that failed are named at the end.
#
# Usage: scripts/stress.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$1
runs=${2:-20}
cores=$(nproc)
log=$(mktemp)

loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -f "$log"
}
trap stop_loops EXIT
for _ in $(seq "$cores"); do
  # A busy loop of its own, without the ctest's or the tests' descriptors.
  sh -c 'while :; do :; done' </dev/null >/dev/null 2>&1 &
  loops+=("$!")
done

failures="$build/stress-failures.log"  # what the failing tests said, run by run
: >"$failures"
failed=()
for run in $(seq "$runs"); do
  echo "== run $run of $runs: $cores busy loops, ctest -j $((2 * cores))"
  if (cd "$build" && ctest -L e2e -j "$((2 * cores))" --timeout 300 --output-on-failure) \
    >"$log" 2>&1; then
    grep -E '^[0-9]+% tests passed' "$log"
    continue
  fi
  grep -E '^[0-9]+% tests passed' "$log" || echo "ctest failed"
  mapfile -t names < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$log")
  ((${#names[@]})) || names=("(ctest itself)")
  failed+=("${names[@]/#/run $run: }")
  { echo "== run $run"; cat "$log"; } >>"$failures"
done

if ((${#failed[@]})); then
  echo "Failed under load (their output is in $failures):" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
rm -f "$failures"
echo "The end-to-end tests passed $runs times under load"
