#!/usr/bin/env bash
# `make clean` removes every folder the Makefile makes (the build trees, the sanitizer,
# fuzzing and benchmark trees, the demo's sample tables) and nothing else. It runs on a
# copy of the Makefile in a scratch folder, so no real tree is touched.
set -euo pipefail
src=$1
# shellcheck source=tests/package/run_make.sh
. "$(dirname "$0")/run_make.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$src/Makefile" "$scratch/"
made=(build build-asan build-fuzz build-bench demo)
for dir in "${made[@]}"; do
  mkdir -p "$scratch/$dir/sub"
  touch "$scratch/$dir/sub/file"
done
mkdir "$scratch/src"
touch "$scratch/src/kept.cc" "$scratch/README.md"
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$scratch" clean
left=$(cd "$scratch" && find . -mindepth 1 | sort | tr '\n' ' ')
expected="./Makefile ./README.md ./src ./src/kept.cc "
if [ "$left" != "$expected" ]; then
  echo "after make clean: $left" >&2
  echo "expected:         $expected" >&2
  exit 1
fi
echo "make clean removes ${made[*]}"
