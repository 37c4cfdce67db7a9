#!/bin/sh
# The corpus test: fetches the real tables (tests/corpus/sources.txt) into OUT, then
# holds the program's listing of each to dbfread's (ORACLE, oracle.py by default), every
# document valid by SCHEMA. Exit 77 (skipped) when the registries cannot be reached.
# Usage: run_oracle.sh TABSCOPE OUT SCHEMA [ORACLE]
set -eu
here=$(dirname "$0")
status=0
/usr/bin/python3 "$here/fetch_corpus.py" "$here/sources.txt" "$2" || status=$?
[ "$status" -eq 0 ] || exit "$status"
exec /usr/bin/python3 "$here/${4:-oracle.py}" "$1" "$2/tables" "$3"
