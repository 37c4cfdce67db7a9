#!/usr/bin/env bash
# `make bench`: writes the fixtures (once; they are kept), then measures tabscope and its
# peers. Usage: bench/run.sh BUILD_DIR [OUT_DIR]
# BUILD_DIR holds the Release binaries; OUT_DIR (BUILD_DIR by default) gets the fixtures
# (bench-fixtures/), the report (RESULTS.md) and the raw figures (bench-results.json).
# Nothing is written into the source tree. BENCH_RUNS, BENCH_IDLE_SECONDS and
# BENCH_STEPS (see measure.py; "listing" names listing_bench.py, "deep" deep_bench.py)
# make a shorter run.
set -euo pipefail

build="$(cd "${1:?usage: bench/run.sh BUILD_DIR [OUT_DIR]}" && pwd)"
mkdir -p "${2:-$build}"
out="$(cd "${2:-$build}" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
fixtures="$out/bench-fixtures"
results="$out/RESULTS.md"

"$build/bench/bench_fixtures" "$fixtures"
export PYTHONDONTWRITEBYTECODE=1  # no __pycache__ in the source tree
# Debian's python3, which has python3-dbfread, whatever else is first on PATH.
python=/usr/bin/python3

# Each measurement writes or appends its section of $results; a failed one does not stop
# the others, but the run fails.
status=0
"$python" "$here/measure.py" "$build" "$fixtures" "$results" || status=1
"$python" "$here/listing_bench.py" "$build" "$fixtures" "$results" || status=1
"$python" "$here/records_bench.py" "$build" "$fixtures" "$results" || status=1
"$python" "$here/deep_bench.py" "$build" "$fixtures" "$results" || status=1

echo "bench: the figures are in $results" >&2
exit $status
