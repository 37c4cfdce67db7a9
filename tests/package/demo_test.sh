#!/usr/bin/env bash
# `make demo` in a fresh build tree asks only for the packages the program needs to
# build, builds only tabscope and the sample writer, writes the sample tables and starts
# tabscope in their folder (which, without a terminal here, says so and ends).
set -euo pipefail
src=$1
here=$(dirname "$0")
# shellcheck source=tests/package/run_make.sh
. "$here/run_make.sh"
# shellcheck source=tests/package/fake_apt.sh
. "$here/fake_apt.sh"
# The fake apt-get below stands in for the real one, so the installs run even where the
# caller skips them (make check NO_DEPS=1 exports it).
unset NO_DEPS
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_fake_apt "$work/fake"
fail() { echo "FAIL: $*" >&2; cat "$work/log" >&2; exit 1; }

if PATH="$work/fake/bin:$PATH" run_make "$src" "$work/build" demo DEMO="$work/demo" \
  </dev/null >"$work/log" 2>&1; then
  fail "make demo succeeded without a terminal"
fi
grep -q '^tabscope: .*terminal' "$work/log" || fail "tabscope did not start in the demo folder"

for test_package in libgtest-dev libgmock-dev libvterm-dev libbenchmark-dev clang nlohmann-json3-dev; do
  ! grep -qx "$test_package" "$work/fake/queried" || fail "make demo asked for $test_package"
done
grep -qx rapidjson-dev "$work/fake/queried" || fail "make demo did not ask for rapidjson-dev"

built=$(cd "$work/build" && find . -path ./CMakeFiles -prune -o -type f -perm -u+x -print |
  grep -v '/CMakeFiles/' | sort | tr '\n' ' ')
[ "$built" = "./tabscope ./tools/mksamples " ] || fail "make demo built: $built"
tables=$(find "$work/demo" -maxdepth 1 -iname '*.dbf' | wc -l)
[ "$tables" -ge 4 ] || fail "the demo folder holds $tables tables"
echo "make demo builds tabscope and mksamples alone and starts tabscope over $tables tables"
