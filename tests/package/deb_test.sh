#!/usr/bin/env bash
# Builds the Debian package with `make package` and checks what it holds, from the
# package extracted with dpkg-deb: the version, a dependency for every library the
# binary links, a stripped binary that runs from there, the manual page, the bash
# completion, the changelog and the licence in Debian's copyright format; and lintian
# finds no error and no warning in it. The machine's own packages are left alone.
#
# With CHECK_SYSTEM_INSTALL=1 it then also installs the package into this machine with
# apt-get, checks that the command and its manual page are found, and purges it again.
# That changes the system, so it runs only then, as root with apt-get at hand and when
# no tabscope is installed already; otherwise that part reports itself skipped (exit 77)
# after the checks of the contents.
set -euo pipefail
src=$1
build=$2
# shellcheck source=tests/package/run_make.sh
. "$(dirname "$0")/run_make.sh"
version=$3
skip() { echo "skipped: $*"; exit 77; }

command -v dpkg-deb >/dev/null || skip "no dpkg-deb"
log=$(mktemp)
staged=$(mktemp -d)
installed=no
cleanup() {
  [ $installed = yes ] && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 tabscope >/dev/null 2>&1
  rm -rf "$log" "$staged"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -s "$log" ] && cat "$log" >&2; exit 1; }
# The package that holds a library file, by its own path or, with merged /usr, its target.
owner_of() {
  local p o
  for p in "$1" "$(readlink -f "$1")"; do
    o=$(dpkg -S "$p" 2>/dev/null | awk -F: 'NR == 1 { print $1 }') || continue
    [ -n "$o" ] && { echo "$o"; return 0; }
  done
  return 1
}

rm -f "$build"/tabscope_*.deb
run_make "$src" "$build" package >"$log" 2>&1 || fail "make package"
debs=("$build"/tabscope_"$version"_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "expected one tabscope_${version}_*.deb in $build"
fi
deb=${debs[0]}

# Every shared library the binary needs must come from a declared dependency.
depends=$(dpkg-deb -f "$deb" Depends)
# True when Depends names package $1 with a lowest version.
depends_on() {
  local dep
  local -a deps
  IFS=',' read -ra deps <<<"$depends"
  for dep in "${deps[@]}"; do
    [[ ${dep# } == "$1 (>= "* ]] && return 0
  done
  return 1
}
echo "Depends: $depends"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
dpkg-deb -x "$deb" "$staged"
needed=$(readelf -d "$staged/usr/bin/tabscope" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for file in usr/share/man/man1/tabscope.1.gz usr/share/bash-completion/completions/tabscope \
  usr/share/doc/tabscope/changelog.gz usr/share/doc/tabscope/listing.schema.json \
  usr/share/doc/tabscope/records.schema.json; do
  [ -f "$staged/$file" ] || fail "the package has no $file"
done
# The changelog: Debian's form, its newest entry the package's version.
zcat "$staged/usr/share/doc/tabscope/changelog.gz" | head -n 1 | grep -qx "tabscope ($version) unstable; urgency=medium" ||
  fail "the changelog does not begin with the entry of $version"
out=$("$staged/usr/bin/tabscope" --version) || fail "the packaged tabscope --version failed"
[ "$out" = "tabscope $version" ] || fail "the packaged tabscope --version printed '$out'"
if readelf -SW "$staged/usr/bin/tabscope" | grep -Eq '\.(symtab|debug_[a-z]+)\b'; then
  fail "the packaged binary is not stripped"
fi
# ldconfig lives in /sbin, which a plain user's PATH leaves out.
ldconfig=$(PATH="$PATH:/usr/sbin:/sbin" command -v ldconfig) || fail "there is no ldconfig"
for lib in $needed; do
  # (awk reads to the end: a reader that stops early would fail the pipe)
  path=$("$ldconfig" -p | awk -v lib="$lib" '$1 == lib && !found { print $NF; found = 1 }')
  [ -n "$path" ] || fail "cannot find $lib"
  owner=$(owner_of "$path") || fail "no package owns $path"
  depends_on "$owner" || fail "$lib comes from $owner, which Depends does not name with a version"
done
depends_on libc6 || fail "Depends lacks libc6"

# The copyright file: the machine-readable header, one paragraph for all files, and the
# licence text of LICENSE as its continuation lines (" ." for an empty line).
copyright="$staged/usr/share/doc/tabscope/copyright"
[ -f "$copyright" ] || fail "the package has no usr/share/doc/tabscope/copyright"
for field in 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  'Upstream-Name: tabscope' 'Files: *' 'License: Expat'; do
  grep -qxF "$field" "$copyright" || fail "the copyright file lacks '$field'"
done
holder=$(sed -n 's/^Copyright (c) //p' "$src/LICENSE")
grep -qxF "Copyright: $holder" "$copyright" || fail "the copyright file does not name '$holder'"
text=$(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//')
[ "$text" = "$(sed '1,/^Copyright (c)/d' "$src/LICENSE" | sed '/./,$!d')" ] ||
  fail "the licence text in the copyright file differs from LICENSE"
echo "package $deb holds a stripped binary, its manual page, completion, changelog and copyright"

# lintian: no error and no warning (information and pedantic tags may stay).
command -v lintian >/dev/null || fail "no lintian (scripts/deps.sh check installs it)"
lintian --tag-display-limit 0 "$deb" >"$log" 2>&1 || true
if grep -Eq '^[EW]: ' "$log"; then
  fail "lintian reports errors or warnings"
fi
echo "lintian finds no error and no warning"

if [ "${CHECK_SYSTEM_INSTALL:-}" != 1 ]; then
  echo "the machine's packages are left alone (CHECK_SYSTEM_INSTALL=1 installs and purges it)"
  exit 0
fi
[ "$(id -u)" -eq 0 ] || skip "not root"
command -v apt-get >/dev/null || skip "no apt-get"
# One run at a time on a machine: another build tree's run installs the same package.
lock_dir=/run/lock
[ -d "$lock_dir" ] || lock_dir=/tmp
exec 9>"$lock_dir/tabscope-deb-test.lock"
flock -w 600 9 || skip "another run of this test holds the lock"
if [[ $(dpkg-query -W -f='${Status}' tabscope 2>/dev/null || true) == *installed* ]]; then
  skip "a tabscope package is installed already"
fi
[ -e /usr/bin/tabscope ] && skip "/usr/bin/tabscope exists and is not ours"

cd "$(dirname "$deb")"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 "./$(basename "$deb")" >"$log" 2>&1 ||
  fail "apt-get install"
installed=yes

[ "$(command -v tabscope)" = /usr/bin/tabscope ] || [ -x /usr/bin/tabscope ] || fail "not installed"
out=$(/usr/bin/tabscope --version) || fail "tabscope --version failed"
[ "$out" = "tabscope $version" ] || fail "tabscope --version printed '$out'"
page=$(man -w tabscope) || fail "man -w tabscope found nothing"
[ "$page" = /usr/share/man/man1/tabscope.1.gz ] || fail "man -w tabscope gave $page"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 tabscope >"$log" 2>&1 || fail "apt-get purge"
installed=no
[ ! -e /usr/bin/tabscope ] || fail "/usr/bin/tabscope is still there after purge"
[ ! -e /usr/share/man/man1/tabscope.1.gz ] || fail "the manual page is still there after purge"
echo "package $deb installs, runs and is removed"
