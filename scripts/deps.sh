#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests or the benchmark need and that
# are not installed yet. Usage: scripts/deps.sh [check|bench]
set -euo pipefail

check_pkgs=(
  cmake make g++ pkg-config
  libncurses-dev ncurses-base ncurses-bin
  libgtest-dev libgmock-dev libbenchmark-dev
  libvterm-dev
  python3 python3-dbfread
  clang libclang-rt-14-dev clang-format
  util-linux groff-base mandoc man-db dpkg-dev
)
# The bench times and counts with its own pty driver (python3), strace and valgrind, and
# runs these peers: dbview, dbfinfo (shapelib), ogrinfo (gdal-bin), dbf_dump
# (libdbd-xbase-perl) and python3-dbfread (in check_pkgs).
bench_pkgs=(
  strace valgrind
  dbview shapelib gdal-bin libdbd-xbase-perl
)

case "${1:-check}" in
  check) wanted=("${check_pkgs[@]}") ;;
  bench) wanted=("${check_pkgs[@]}" "${bench_pkgs[@]}") ;;
  *) echo "usage: $0 [check|bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -Eq 'install ok (installed|triggers-pending|triggers-awaited)'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}"
