#!/usr/bin/env bash
# `make bench`: writes the fixtures (once; they are kept in the build folder), then
# measures tabscope and its peers and writes bench/RESULTS.md. Usage: bench/run.sh BUILD
set -euo pipefail

build="$(cd "${1:?usage: bench/run.sh BUILD_DIR}" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"

"$build/bench/bench_fixtures" "$build/bench-fixtures"
export PYTHONDONTWRITEBYTECODE=1  # nothing written into the source tree
# Debian's python3, which has python3-dbfread, whatever else is first on PATH.
exec /usr/bin/python3 "$here/measure.py" "$build" "$build/bench-fixtures" "$here/RESULTS.md"
