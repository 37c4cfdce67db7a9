#!/usr/bin/env bash
# `make unit` and `make e2e` run the tests of their label on the build tree and fail when
# ctest fails: each runs one real test of its label and passes, then a filter that
# matches nothing, which ctest is told to count as a failure, and fails.
set -euo pipefail
src=$1
build=$2
# shellcheck source=tests/package/run_make.sh
. "$(dirname "$0")/run_make.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
fail() { echo "FAIL: $*" >&2; cat "$log" >&2; exit 1; }

for label in unit e2e; do
  first=$(cd "$build" && ctest -N -L "$label" | awk '/^ *Test +#[0-9]+: / && !n++ { print $3 }')
  [ -n "$first" ] || { echo "no $label test in $build" >&2; exit 1; }
  # (make reads CTEST_FLAGS, so a dollar is written twice)
  pattern="^$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$first")\$\$"
  run_make "$src" "$build" "$label" CTEST_FLAGS="-R '$pattern'" >"$log" 2>&1 ||
    fail "make $label with the one test $first"
  grep -q '100% tests passed, 0 tests failed out of 1$' "$log" || fail "make $label ran no test"
  ! grep -q 'Nothing to be done' "$log" || fail "make $label has nothing to do"
  if run_make "$src" "$build" "$label" CTEST_FLAGS="-R '^no such test\$\$' --no-tests=error" \
    >"$log" 2>&1; then
    fail "make $label passed although ctest failed"
  fi
done
echo "make unit and make e2e run their tests and report a failure"
