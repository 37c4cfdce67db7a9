#!/usr/bin/env bash
# Installs the Debian packages of one set that are not installed yet, with apt-get (through
# sudo when not run as root). Usage: scripts/deps.sh [--list] build|check|bench
#   build  what the program and the sample writer need to build (`make demo`, `make install`)
#   check  build, plus what every test needs (`make check`, `make unit`, `make e2e`)
#   bench  check, plus the tools and peers of the benchmark (`make bench`)
# NO_DEPS=1 (any value but empty or 0) skips it all, for offline or non-Debian machines.
# --list prints the packages of the set, one a line, and installs nothing.
set -euo pipefail

# lld links the functions a session runs side by side (cmake/session_order.txt).
build_pkgs=(
  cmake make g++ lld pkg-config
  libncurses-dev ncurses-base ncurses-bin
  rapidjson-dev
)
# The tests: GoogleTest, libvterm for the end-to-end screens, nlohmann-json3-dev to read
# the listing's JSON back (another library than the one that writes it), python3-dbfread
# and gdal-bin (ogrinfo) as outside readers of the scratch table and of the real tables of
# the corpus, python3-jsonschema to hold the listing's JSON against its schema, clang and
# its fuzzing runtime, the manual page linters, dpkg-dev for the package and lintian to
# judge it, util-linux for flock and prlimit, strace to count the opens of the scratch
# table, xterm under Xvfb (driven by xdotool) for the real-terminal check, and locales
# for the sources localedef makes a Latin-1 locale of for the listing's text.
check_pkgs=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libvterm-dev nlohmann-json3-dev
  python3 python3-dbfread python3-jsonschema gdal-bin
  clang libclang-rt-14-dev clang-format
  util-linux groff-base mandoc man-db dpkg-dev lintian
  strace
  xterm xvfb xdotool
  locales
)
# The bench times and counts with its own pty driver (python3), strace (both in
# check_pkgs) and valgrind, and runs these peers: dbview, dbfinfo (shapelib), dbf_dump
# (libdbd-xbase-perl), pgdbf, and ogrinfo and ogr2ogr (gdal-bin) and python3-dbfread (in
# check_pkgs).
bench_pkgs=(
  valgrind
  dbview shapelib libdbd-xbase-perl pgdbf
)

list=no
if [ "${1:-}" = --list ]; then
  list=yes
  shift
fi
case "${1:-}" in
  build) wanted=("${build_pkgs[@]}") ;;
  check) wanted=("${build_pkgs[@]}" "${check_pkgs[@]}") ;;
  bench) wanted=("${build_pkgs[@]}" "${check_pkgs[@]}" "${bench_pkgs[@]}") ;;
  *) echo "usage: $0 [--list] build|check|bench" >&2; exit 2 ;;
esac
if [ $list = yes ]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

if [ -n "${NO_DEPS:-}" ] && [ "$NO_DEPS" != 0 ]; then
  exit 0
fi
if ! command -v dpkg-query >/dev/null; then
  echo "deps.sh: no dpkg-query here; install these yourself and run make with NO_DEPS=1:" >&2
  echo "  ${wanted[*]}" >&2
  exit 1
fi

# A package counts as missing only when dpkg knows it as not installed (or not at all),
# or when it was removed and only its configuration is left. In any other state
# (half-configured, unpacked, awaiting triggers) another apt run is busy with it or left
# it so, and installing it again would only wait for that run's lock or fail.
missing=()
for p in "${wanted[@]}"; do
  states=$(dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null) || states=
  present=no
  while read -r state; do
    case "$state" in
      '' | not-installed | config-files) ;;
      installed) present=yes ;;
      *) present=yes; echo "deps.sh: $p is $state; leaving it to apt" >&2 ;;
    esac
  done <<<"$states"
  [ $present = yes ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  # sudo must be there, and either let us in without a password or be able to ask for
  # one; otherwise say once what to do instead, before anything runs.
  if ! command -v sudo >/dev/null || { ! sudo -n true 2>/dev/null && [ ! -t 0 ]; }; then
    {
      echo "deps.sh: these packages are missing: ${missing[*]}"
      echo "deps.sh: installing them needs root, and sudo is not there for you. As root, run:"
      echo "  apt-get install ${missing[*]}"
      echo "deps.sh: or install them another way and add NO_DEPS=1 to make (make demo NO_DEPS=1)."
    } >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
echo "deps.sh: installing with ${sudo_cmd[*]:+${sudo_cmd[*]} }apt-get: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}"
