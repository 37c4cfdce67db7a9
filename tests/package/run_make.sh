# shellcheck shell=bash
# Sourced by the package tests. run_make SRC BUILD TARGET [VAR=VALUE...] runs the
# project's Makefile on the build tree under test. A make that called ctest leaves its
# job-server settings behind; they mean nothing here.
run_make() {
  local src=$1 build=$2
  shift 2
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$src" BUILD="$build" "$@"
}
