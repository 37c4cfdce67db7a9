#!/usr/bin/env bash
# `make install` into a staging DESTDIR puts the binary, stripped as in the Debian
# package, the manual page and the bash completion under the PREFIX, and `make uninstall` with the same
# PREFIX and DESTDIR removes every file again. With NO_DEPS=1 it asks apt nothing.
set -euo pipefail
src=$1
build=$2
here=$(dirname "$0")
# shellcheck source=tests/package/run_make.sh
. "$here/run_make.sh"
# shellcheck source=tests/package/fake_apt.sh
. "$here/fake_apt.sh"

stage=$(mktemp -d)
log=$(mktemp)
fake=$(mktemp -d)
trap 'rm -rf "$stage" "$log" "$fake"' EXIT
prefix=/opt/tabscope-test
make_fake_apt "$fake"
echo unknown >"$fake/default"

PATH="$fake/bin:$PATH" run_make "$src" "$build" install PREFIX="$prefix" DESTDIR="$stage" \
  NO_DEPS=1 >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
if [ -s "$fake/calls" ] || [ -s "$fake/queried" ]; then
  echo "make install NO_DEPS=1 asked dpkg or apt-get:" >&2
  cat "$fake/queried" "$fake/calls" >&2
  exit 1
fi

installed=$(cd "$stage" && find . ! -type d | sort)
expected=$(printf '%s\n' ".$prefix/bin/tabscope" ".$prefix/share/bash-completion/completions/tabscope" \
  ".$prefix/share/doc/tabscope/listing.schema.json" ".$prefix/share/doc/tabscope/records.schema.json" \
  ".$prefix/share/man/man1/tabscope.1.gz" | sort)
if [ "$installed" != "$expected" ]; then
  printf 'installed:\n%s\nexpected:\n%s\n' "$installed" "$expected" >&2
  exit 1
fi

# Stripped: neither a symbol table nor debugging sections.
sections=$(readelf -SW "$stage$prefix/bin/tabscope")
if grep -Eq '\.(symtab|debug_[a-z]+)\b' <<<"$sections"; then
  echo "the installed binary is not stripped:" >&2
  grep -E '\.(symtab|debug_)' <<<"$sections" >&2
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
