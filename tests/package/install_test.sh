#!/usr/bin/env bash
# `make install` into a staging DESTDIR puts the binary and the manual page under the
# PREFIX, and `make uninstall` with the same PREFIX and DESTDIR removes every file again.
set -euo pipefail
src=$1
build=$2
# shellcheck source=tests/package/run_make.sh
. "$(dirname "$0")/run_make.sh"

stage=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$stage" "$log"' EXIT
prefix=/opt/tabscope-test

run_make "$src" "$build" install PREFIX="$prefix" DESTDIR="$stage" >"$log" 2>&1 ||
  { cat "$log" >&2; exit 1; }

installed=$(cd "$stage" && find . ! -type d | sort)
expected=$(printf '%s\n' ".$prefix/bin/tabscope" ".$prefix/share/man/man1/tabscope.1.gz")
if [ "$installed" != "$expected" ]; then
  printf 'installed:\n%s\nexpected:\n%s\n' "$installed" "$expected" >&2
  exit 1
fi

version=$("$stage$prefix/bin/tabscope" --version)
[[ $version =~ ^tabscope\ [0-9]+(\.[0-9]+)*$ ]] ||
  { echo "the installed binary reports its version as '$version'" >&2; exit 1; }
gzip -t "$stage$prefix/share/man/man1/tabscope.1.gz"
zcat "$stage$prefix/share/man/man1/tabscope.1.gz" >"$log"
grep -q '^\.TH TABSCOPE 1 ' "$log" || { echo "the installed manual page has no title line" >&2; exit 1; }

run_make "$src" "$build" uninstall PREFIX="$prefix" DESTDIR="$stage"
left=$(cd "$stage" && find . ! -type d)
if [ -n "$left" ]; then
  printf 'left after uninstall:\n%s\n' "$left" >&2
  exit 1
fi
echo "install and uninstall clean under $prefix"
