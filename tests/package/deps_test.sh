#!/usr/bin/env bash
# scripts/deps.sh against stand-ins for dpkg-query, apt-get and sudo: it installs exactly
# the packages dpkg does not have (a package half-way through another apt run is left
# alone), through sudo when not root, and nothing at all under NO_DEPS=1, also when make
# runs it; `make demo`'s set holds only what the build needs.
set -euo pipefail
src=$1
here=$(dirname "$0")
# shellcheck source=tests/package/fake_apt.sh
. "$here/fake_apt.sh"
# shellcheck source=tests/package/run_make.sh
. "$here/run_make.sh"

fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
make_fake_apt "$fake"
# id -u answers from $fake/uid, so that both the root and the user case run here.
cat >"$fake/bin/id" <<END
#!/bin/sh
[ "\$1" = -u ] && exec cat "$fake/uid"
exec /usr/bin/id "\$@"
END
chmod +x "$fake/bin/id"
echo 0 >"$fake/uid"
export PATH="$fake/bin:$PATH"
unset NO_DEPS
fail() { echo "FAIL: $*" >&2; sed 's/^/  calls: /' "$fake/calls" >&2; exit 1; }

# The packages the last `apt-get install` was given.
installed_by_apt() {
  awk '$1 == "apt-get" && $2 == "install" { line = $0 } END { print line }' "$fake/calls" |
    awk '{ for (i = 3; i <= NF; i++) if ($i == "-o") i++; else if ($i !~ /^-/) print $i }' |
    sort | tr '\n' ' '
}
reset_calls() { : >"$fake/calls"; : >"$fake/queried"; }

# Every state dpkg can report; only the first three mean "not there".
cat >"$fake/status" <<END
cmake not-installed
make config-files
g++ unknown
pkg-config half-configured
libncurses-dev unpacked
ncurses-base triggers-pending
ncurses-bin half-installed
rapidjson-dev triggers-awaited
END
"$src/scripts/deps.sh" build >/dev/null 2>&1 || fail "deps.sh build"
got=$(installed_by_apt)
[ "$got" = "cmake g++ make " ] || fail "installed '$got', wanted 'cmake g++ make '"
grep -qx 'apt-get update -qq' "$fake/calls" || fail "no apt-get update before the install"
! grep -q '^sudo' "$fake/calls" || fail "sudo used as root"

# Not root: sudo runs both apt-get commands.
reset_calls
echo 1000 >"$fake/uid"
"$src/scripts/deps.sh" build >/dev/null 2>&1 </dev/null || fail "deps.sh build as a user"
[ "$(grep -c '^sudo apt-get ' "$fake/calls")" -eq 2 ] || fail "apt-get not run through sudo"

# Not root, and sudo would want a password nobody can type (no terminal), or there is no
# sudo at all: one message that names the packages, the command and NO_DEPS=1, exit 1,
# and no apt-get.
no_sudo=$(mktemp -d)
for tool in bash sh cat awk; do ln -s "$(command -v "$tool")" "$no_sudo/$tool"; done
for tool in id dpkg-query apt-get; do ln -s "$fake/bin/$tool" "$no_sudo/$tool"; done
touch "$fake/sudo_password"
for path in "$PATH" "$no_sudo"; do
  reset_calls
  status=0
  PATH=$path "$src/scripts/deps.sh" build >/dev/null 2>"$fake/err" </dev/null || status=$?
  [ $status -eq 1 ] || fail "deps.sh without sudo exited $status, not 1"
  ! grep -q '^apt-get\|sudo apt-get' "$fake/calls" || fail "deps.sh without sudo ran apt-get"
  for said in "missing: cmake make g++" "apt-get install cmake make g++" "NO_DEPS=1"; do
    grep -qF "$said" "$fake/err" || { cat "$fake/err" >&2; fail "deps.sh without sudo did not say '$said'"; }
  done
done
rm -rf "$no_sudo" "$fake/sudo_password"
echo 0 >"$fake/uid"

# Nothing missing: no apt-get at all.
: >"$fake/status"
reset_calls
"$src/scripts/deps.sh" check >/dev/null 2>&1 || fail "deps.sh check, all installed"
[ ! -s "$fake/calls" ] || fail "apt-get called with every package installed"

# NO_DEPS: not even a query, from the script or through make; 0 or empty mean "do install".
echo unknown >"$fake/default"
for target in deps-build deps-check deps-bench; do
  reset_calls
  run_make "$src" "$src/build" "$target" NO_DEPS=1 >/dev/null 2>&1 || fail "make $target NO_DEPS=1"
  [ ! -s "$fake/calls" ] && [ ! -s "$fake/queried" ] || fail "make $target NO_DEPS=1 asked dpkg or apt"
done
reset_calls
NO_DEPS=1 "$src/scripts/deps.sh" bench >/dev/null 2>&1 || fail "NO_DEPS=1 deps.sh"
[ ! -s "$fake/calls" ] || fail "NO_DEPS=1 deps.sh called apt-get"
for value in 0 ""; do
  reset_calls
  NO_DEPS=$value "$src/scripts/deps.sh" build >/dev/null 2>&1 || fail "NO_DEPS='$value' deps.sh"
  [ -n "$(installed_by_apt)" ] || fail "NO_DEPS='$value' skipped the install"
done

# The sets, through make: each holds the one before; the demo's holds no test library.
declare -A sets
for set in build check bench; do
  reset_calls
  run_make "$src" "$src/build" "deps-$set" >/dev/null 2>&1 || fail "make deps-$set"
  sets[$set]=$(installed_by_apt)
done
for pkg in cmake g++ pkg-config libncurses-dev rapidjson-dev; do
  [[ " ${sets[build]}" == *" $pkg "* ]] || fail "the build set lacks $pkg"
done
for pkg in libgtest-dev libgmock-dev libvterm-dev libbenchmark-dev clang python3-dbfread nlohmann-json3-dev; do
  [[ " ${sets[build]}" != *" $pkg "* ]] || fail "the build set holds $pkg, which only the tests need"
  [[ " ${sets[check]}" == *" $pkg "* ]] || fail "the check set lacks $pkg"
done
for pkg in ${sets[build]}; do
  [[ " ${sets[check]}" == *" $pkg "* ]] || fail "the check set lacks $pkg of the build set"
done
for pkg in ${sets[check]}; do
  [[ " ${sets[bench]}" == *" $pkg "* ]] || fail "the bench set lacks $pkg of the check set"
done
# --list names the packages a set installs, and asks nobody.
for set in build check bench; do
  reset_calls
  listed=$("$src/scripts/deps.sh" --list "$set" | sort | tr '\n' ' ')
  [ "$listed" = "${sets[$set]}" ] || fail "deps.sh --list $set gave '$listed', not '${sets[$set]}'"
  [ ! -s "$fake/calls" ] && [ ! -s "$fake/queried" ] || fail "deps.sh --list asked dpkg or apt"
done
echo "deps.sh installs what is missing, through sudo when not root, and nothing under NO_DEPS"
